# --graph: the dependency graph of the goals, after the implicit search,
# printed for graphviz or as JSON; nothing is run.
### case: the dot form marks phony, intermediate and missing files and order-only edges
### file: Makefile
.PHONY: all
all: prog
prog: main.o parse.o | out
	cc -o $@ $^
%.c: %.y ; yacc $<
out: ; mkdir $@
### file: main.c
### file: parse.y
### run: make --graph
### stdout
digraph make {
  node [shape=box];
  "all" [shape=octagon];
  "prog" [color=red, tooltip="Makefile:4"];
  "main.o" [color=red, tooltip="<builtin>"];
  "main.c" [shape=ellipse];
  "parse.o" [color=red, tooltip="<builtin>"];
  "parse.c" [style=dashed, color=red, tooltip="Makefile:5"];
  "parse.y" [shape=ellipse];
  "out" [color=red, tooltip="Makefile:6"];
  "all" -> "prog";
  "prog" -> "main.o";
  "main.o" -> "main.c";
  "prog" -> "parse.o";
  "parse.o" -> "parse.c";
  "parse.c" -> "parse.y";
  "prog" -> "out" [style=dashed];
}
### case: graphviz renders it
### file: Makefile
a b: c d | e
c: "q"uote
d:: x
d:: y
### run: make --graph a b > g.dot && dot -Tsvg g.dot > g.svg && grep -c '<g id="node' g.svg && grep -c '<g id="edge' g.svg
### stdout
8
9
### case: the JSON form lists nodes with their recipe and edges with their kind
### file: Makefile
prog: main.o | outdir ; cc -o $@ $^
outdir: ; mkdir $@
main.o: main.h
### file: main.c
### file: main.h
### run: make --graph=json prog > g.json && python3 -c 'import json; g = json.load(open("g.json")); print(g["goals"]); [print(n["name"], n["phony"], n["intermediate"], n["missing"], n["recipe"]) for n in g["nodes"]]; [print(e["from"], e["to"], e["kind"]) for e in g["edges"]]'
### stdout
['prog']
prog False False True Makefile:1
main.o False False True <builtin>
main.c False False False None
main.h False False False None
outdir False False True Makefile:2
prog main.o normal
main.o main.c normal
main.o main.h normal
prog outdir order-only
### case: .EXTRA_PREREQS are edges, the global ones on targets with a recipe only
### file: Makefile
.EXTRA_PREREQS = tool
all: prog
prog: main.o ; cc -o $@ $^
main.o: .EXTRA_PREREQS = gen.h
### file: main.c
### run: make --graph=json | python3 -c 'import json, sys; [print(e["from"], e["to"]) for e in json.load(sys.stdin)["edges"]]'
### stdout
all prog
prog main.o
main.o main.c
main.o gen.h
prog tool
### case: the members of an archive that does not exist are missing
### file: Makefile
lib.a: lib.a(m.o)
### file: m.o
### run: make --graph=json | python3 -c 'import json, sys; [print(n["name"], n["missing"]) for n in json.load(sys.stdin)["nodes"]]'
### stdout
lib.a True
lib.a(m.o) True
m.o False
### case: nothing runs, not even the remaking of makefiles, and no export file is written
### file: Makefile
all: sub ; touch ran-all
sub: ; +$(MAKE) -C sub
-include gen.mk
gen.mk: ; touch ran-gen
### run: make --graph --compile-commands --build-trace=t.json; ls
### stdout
digraph make {
  node [shape=box];
  "all" [color=red, tooltip="Makefile:1"];
  "sub" [color=red, tooltip="Makefile:2"];
  "all" -> "sub";
}
Makefile
### case: an unknown format is refused
### file: Makefile
all: ; @echo x
### run: make --graph=svg
### stderr
make: *** unknown graph format `svg' (use dot or json).  Stop.
### status: 2
