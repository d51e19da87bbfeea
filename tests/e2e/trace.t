# --trace: one line before each recipe that runs, naming where the recipe
# is and why the target is remade, and every recipe line echoed.
### case: a missing target, then newer prerequisites; order-only ones never count
### file: Makefile
prog: a.o b.o | outdir
	@echo link $@
	@touch $@
%.o: %.c
	@touch $@
outdir: ; @mkdir -p $@
### file: a.c mtime=-100
### file: b.c mtime=-5
### file: a.o mtime=-50
### file: b.o mtime=-50
### file: prog mtime=-40
### dir: outdir
### run: make --trace; touch outdir; make --trace; rm prog; make --trace prog
### stdout
Makefile:5: update target 'b.o' due to: b.c
touch b.o
Makefile:2: update target 'prog' due to: b.o
echo link prog
link prog
touch prog
make: `prog' is up to date.
Makefile:2: target 'prog' does not exist
echo link prog
link prog
touch prog
### case: a member of an archive that does not exist yet does not exist either
### file: Makefile
lib.a: lib.a(m.o)
lib.a(%.o): %.o ; @ar rcU lib.a $*.o
%.o: ; @touch $@
### run: make --trace
### stdout
Makefile:3: target 'm.o' does not exist
touch m.o
Makefile:2: target 'lib.a(m.o)' does not exist
ar rcU lib.a m.o
rm m.o
### case: every prerequisite that changed is listed, in order
### file: Makefile
out: x y z ; @touch $@
### file: out mtime=-10
### file: x mtime=-5
### file: y mtime=-20
### file: z mtime=-1
### run: make --trace
### stdout
Makefile:1: update target 'out' due to: x z
touch out
### case: a phony target, -B and -W each give their reason
### file: Makefile
.PHONY: clean
clean: ; @echo cleaning
out: in ; @touch $@
### file: in mtime=-20
### file: out mtime=-10
### run: make --trace clean; make --trace -B out; make --trace -W in out
### stdout
Makefile:2: update target 'clean' due to: target is .PHONY
echo cleaning
cleaning
Makefile:3: update target 'out' due to: -B
touch out
Makefile:3: update target 'out' due to: -W in
touch out
### case: a built-in rule's recipe has no makefile position
### file: Makefile
### file: x.c
### run: make --trace -n x.o
### stdout
<builtin>: target 'x.o' does not exist
cc    -c -o x.o x.c
### case: -s and .SILENT do not hide the recipe lines
### file: Makefile
.SILENT:
all: ; echo shown
### run: make --trace -s
### stdout
Makefile:2: target 'all' does not exist
echo shown
shown
### case: with -n it explains what would run, and the sub-make explains too
### file: Makefile
all: ; @$(MAKE) -C sub
### file: sub/Makefile
lib.a: lib.o ; @echo ar $@ [$(MAKEFLAGS)]
lib.o: ; @echo cc $@
### run: make --trace -n
### stdout
Makefile:1: target 'all' does not exist
make -C sub
make[1]: Entering directory `{{TMP}}/sub'
Makefile:2: target 'lib.o' does not exist
echo cc lib.o
Makefile:1: target 'lib.a' does not exist
echo ar lib.a [ --trace -wn]
make[1]: Leaving directory `{{TMP}}/sub'
### case: -q asks quietly, with or without --trace
### file: Makefile
all: ; @echo x
### run: make -q --trace
### status: 1
### case: under -O the reason is kept with the output of its recipe
### file: Makefile
all: a b
a b: ; @echo start $@; sleep 0.2; echo end $@
### run: make -j2 -O --trace | paste -d'|' - - - - | sort
### stdout
Makefile:2: target 'a' does not exist|echo start a; sleep 0.2; echo end a|start a|end a
Makefile:2: target 'b' does not exist|echo start b; sleep 0.2; echo end b|start b|end b
