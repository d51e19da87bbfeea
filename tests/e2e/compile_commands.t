# --compile-commands: a compilation database of the compiler commands run,
# or shown under -n, by this invocation and its sub-makes.
### case: -n -B over a two-level recursive project: one entry per source, each in its directory
### file: Makefile
prog: main.o lib/libu.a ; $(CC) -o $@ $^
main.o: main.c
lib/libu.a: ; $(MAKE) -C lib
### file: main.c
### file: lib/Makefile
libu.a: u1.o u2.o ; ar rcs $@ $^
### file: lib/u1.c
### file: lib/u2.c
### file: prog
### run: make -n -B --compile-commands >/dev/null; ls; cat compile_commands.json
### stdout
Makefile
compile_commands.json
lib
main.c
prog
[
  {
    "directory": "{{TMP}}/lib",
    "file": "u1.c",
    "arguments": ["cc", "-c", "-o", "u1.o", "u1.c"],
    "output": "u1.o"
  },
  {
    "directory": "{{TMP}}/lib",
    "file": "u2.c",
    "arguments": ["cc", "-c", "-o", "u2.o", "u2.c"],
    "output": "u2.o"
  },
  {
    "directory": "{{TMP}}",
    "file": "main.c",
    "arguments": ["cc", "-c", "-o", "main.o", "main.c"],
    "output": "main.o"
  }
]
### case: an incremental run replaces the entries of what it compiles and keeps the others
### file: Makefile
CFLAGS = -O1
all: a.o b.o sub/c.o
sub/c.o: ; $(MAKE) -C sub
### file: sub/Makefile
c.o: c.c
### file: a.c mtime=-20
### file: b.c mtime=-20
### file: sub/c.c mtime=-20
### run: make --compile-commands=db.json >/dev/null && touch -d '-10 sec' a.o b.o sub/c.o && touch b.c && make --compile-commands=db.json CFLAGS=-O2; cat db.json
### stdout
cc -O2   -c -o b.o b.c
[
  {
    "directory": "{{TMP}}/sub",
    "file": "c.c",
    "arguments": ["cc", "-c", "-o", "c.o", "c.c"],
    "output": "c.o"
  },
  {
    "directory": "{{TMP}}",
    "file": "a.c",
    "arguments": ["cc", "-O1", "-c", "-o", "a.o", "a.c"],
    "output": "a.o"
  },
  {
    "directory": "{{TMP}}",
    "file": "b.c",
    "arguments": ["cc", "-O2", "-c", "-o", "b.o", "b.c"],
    "output": "b.o"
  }
]
### case: launchers, chains, redirections and directory changes; other commands are left out
### file: Makefile
CC = ccache gcc
CXX = clang++-17
all:
	$(CC) -c m.c -o m.o -I inc -DX=1 2>/dev/null && echo done; ar rcs libm.a m.o
	cd sub && $(CXX) -std=c++20 -c ../w.cpp -o ../w.o || exit 1
	echo gcc -c not.c; VAR=1 x86_64-linux-gnu-gcc -S asm.c
	gcc -E pre.c -o pre.i; gcc -E nowhere.c; gcc -c $$HOME/dollar.c; gcc -o prog m.o w.o
	for f in loop.c; do gcc -c $$f; done
	(cd sub && gcc -c sub.c)
	gcc -MMD -MF x.d -x c -c odd.S
### run: make -n --compile-commands >/dev/null; cat compile_commands.json
### stdout
[
  {
    "directory": "{{TMP}}",
    "file": "m.c",
    "arguments": ["gcc", "-c", "m.c", "-o", "m.o", "-I", "inc", "-DX=1"],
    "output": "m.o"
  },
  {
    "directory": "{{TMP}}/sub",
    "file": "../w.cpp",
    "arguments": ["clang++-17", "-std=c++20", "-c", "../w.cpp", "-o", "../w.o"],
    "output": "../w.o"
  },
  {
    "directory": "{{TMP}}",
    "file": "asm.c",
    "arguments": ["x86_64-linux-gnu-gcc", "-S", "asm.c"],
    "output": "asm.s"
  },
  {
    "directory": "{{TMP}}",
    "file": "pre.c",
    "arguments": ["gcc", "-E", "pre.c", "-o", "pre.i"],
    "output": "pre.i"
  },
  {
    "directory": "{{TMP}}",
    "file": "odd.S",
    "arguments": ["gcc", "-MMD", "-MF", "x.d", "-x", "c", "-c", "odd.S"],
    "output": "odd.o"
  }
]
### case: parallel sub-makes write one whole database; the path is taken where the run started
### file: Makefile
all: d1 d2 d3 d4
d1 d2 d3 d4: ; @$(MAKE) -s -C $@
.PHONY: all d1 d2 d3 d4
### file: d1/Makefile
all: a.o b.o c.o
### file: d2/Makefile
all: a.o b.o c.o
### file: d3/Makefile
all: a.o b.o c.o
### file: d4/Makefile
all: a.o b.o c.o
### file: d1/a.c
### file: d1/b.c
### file: d1/c.c
### file: d2/a.c
### file: d2/b.c
### file: d2/c.c
### file: d3/a.c
### file: d3/b.c
### file: d3/c.c
### file: d4/a.c
### file: d4/b.c
### file: d4/c.c
### dir: out
### run: cd d1 && make -C .. -j4 -n --compile-commands=../out/db.json >/dev/null; cd ..; python3 -c 'import json; d = json.load(open("out/db.json")); print(len(d), sorted(set(e["directory"][-2:] + "/" + e["file"] for e in d)))'; ls out
### stdout
12 ['d1/a.c', 'd1/b.c', 'd1/c.c', 'd2/a.c', 'd2/b.c', 'd2/c.c', 'd3/a.c', 'd3/b.c', 'd3/c.c', 'd4/a.c', 'd4/b.c', 'd4/c.c']
db.json
### case: without the option, or when the switches stop the run (-h, a bad one, --version), no file is written
### file: Makefile
x.o: x.c
### file: x.c
### run: make -n; make -h --compile-commands >/dev/null; make --bogus --compile-commands 2>/dev/null; make --version --compile-commands --build-trace=t.json >/dev/null; ls
### stdout
cc    -c -o x.o x.c
Makefile
x.c
### case: entries written by others are kept as they are; $(CC) of the target names the compiler
### file: Makefile
one.o: CC = /opt/bin/mycc --flag
one.o: one.c
two.o: two.c ; mycc -c two.c
### file: one.c
### file: two.c
### file: compile_commands.json
[{"directory":"/elsewhere","file":"x.c","command":"cc -c x.c \"q\u00e9\""},
 {"directory": "{{TMP}}", "file": "one.c", "arguments": ["old"]}]
### run: sed -i "s|{{TMP}}|$PWD|" compile_commands.json; make -n --compile-commands one.o two.o >/dev/null; cat compile_commands.json
### stdout
[
  {"directory":"/elsewhere","file":"x.c","command":"cc -c x.c \"q\u00e9\""},
  {
    "directory": "{{TMP}}",
    "file": "one.c",
    "arguments": ["/opt/bin/mycc", "--flag", "-c", "-o", "one.o", "one.c"],
    "output": "one.o"
  }
]
### case: a database reached through a symbolic link is written where the link points; the link stays
### file: Makefile
a.o: a.c
### file: a.c
### dir: build
### run: ln -s build/compile_commands.json compile_commands.json && make -n --compile-commands >/dev/null && test -L compile_commands.json && python3 -c 'import json; print([e["file"] for e in json.load(open("build/compile_commands.json"))])'
### stdout
['a.c']
### case: a file that is not a database is reported and written anew
### file: Makefile
x.o: x.c
### file: x.c
### file: compile_commands.json
[{"file": oops
### run: make -n --compile-commands >/dev/null; cat compile_commands.json
### stderr
make: {{TMP}}/compile_commands.json: not a compilation database; writing it anew
### stdout
[
  {
    "directory": "{{TMP}}",
    "file": "x.c",
    "arguments": ["cc", "-c", "-o", "x.o", "x.c"],
    "output": "x.o"
  }
]
### case: compiler names with a target prefix or a version count, look-alikes do not
### file: Makefile
all:
	/usr/bin/cc -c a.c; arm-none-eabi-g++ -c b.cc; clang -c c.m; c++-13 -c d.cxx
	gcc-ar rcs x.a e.c; clang-format -i f.c; distcc -c g.c; mycc -c h.c; gcc -c i.h
	gcc -c j.c > log 2>&1 < /dev/null | tee out; gcc -c 'k k.c' -o "k k.o"
### run: make -n --compile-commands >/dev/null; python3 -c 'import json; [print(e["file"], e["arguments"][0], e["output"]) for e in json.load(open("compile_commands.json"))]'
### stdout
a.c /usr/bin/cc a.o
b.cc arm-none-eabi-g++ b.o
c.m clang c.o
d.cxx c++-13 d.o
j.c gcc j.o
k k.c gcc k k.o
### case: a .ONESHELL recipe is one text whose lines may carry prefixes
### file: Makefile
.ONESHELL:
all:
	@echo hi
	-gcc -c o1.c
	@+ gcc -c o2.c
### run: make -n --compile-commands >/dev/null; python3 -c 'import json; [print(e["file"], e["arguments"]) for e in json.load(open("compile_commands.json"))]'
### stdout
o1.c ['gcc', '-c', 'o1.c']
o2.c ['gcc', '-c', 'o2.c']
