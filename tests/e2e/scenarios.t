# Whole-program runs over realistic makefiles: built-in rules with a
# stand-in compiler, chains, vpath, generated makefiles, switches over trees.
### case: a C program from built-in rules, then nothing to do
### file: fakecc mode=755
#!/bin/sh
out=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; esac; shift; done
echo built > "$out"
### file: prog.c mtime=-100
int main;
### file: util.c mtime=-100
int util;
### file: Makefile mtime=-100
CC = ./fakecc
prog: prog.o util.o
### run: make && make && cat prog
### stdout
./fakecc    -c -o prog.o prog.c
./fakecc    -c -o util.o util.c
./fakecc   prog.o util.o   -o prog
make: `prog' is up to date.
built
### case: a changed source rebuilds its object and the program only
### file: fakecc mode=755
#!/bin/sh
out=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; esac; shift; done
echo built > "$out"
### file: main.c mtime=-10
### file: util.c mtime=-100
### file: main.o mtime=-50
### file: util.o mtime=-50
### file: prog mtime=-40
### file: Makefile mtime=-100
CC = ./fakecc
CFLAGS = -O2
prog: main.o util.o
	$(LINK.o) $^ -o $@
### run: make
### stdout
./fakecc -O2   -c -o main.o main.c
./fakecc   main.o util.o -o prog
### case: a compiler failure names the object and stops with status 2
### file: badcc mode=755
#!/bin/sh
exit 3
### file: main.c mtime=-100
### file: Makefile mtime=-100
CC = ./badcc
prog: main.o ; @echo never
### run: make
### stdout
./badcc    -c -o main.o main.c
### stderr
make: *** [main.o] Error 3
### status: 2
### case: an intermediate source made by a chain is removed at the end
### file: fakecc mode=755
#!/bin/sh
out=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; esac; shift; done
echo built > "$out"
### file: main.src mtime=-100
### file: Makefile mtime=-100
CC = ./fakecc
%.c: %.src
	cp $< $@
prog: main.o
	$(CC) -o $@ $^
### run: make; ls
### stdout
cp main.src main.c
./fakecc    -c -o main.o main.c
./fakecc -o prog main.o
rm main.c
Makefile
fakecc
main.o
main.src
prog
### case: a missing intermediate whose source is older is not remade
### file: fakecc mode=755
#!/bin/sh
out=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; esac; shift; done
echo built > "$out"
### file: main.src mtime=-100
### file: main.o mtime=-50
### file: prog mtime=-40
### file: Makefile mtime=-100
CC = ./fakecc
%.c: %.src
	cp $< $@
prog: main.o
	$(CC) -o $@ $^
### run: make
### stdout
make: `prog' is up to date.
### case: a pattern rule with two targets runs its recipe once
### file: gram.y mtime=-100
### file: Makefile mtime=-100
all: gram.tab.c gram.tab.h
	@echo all: $^
%.tab.c %.tab.h: %.y
	@echo making $@ from $<
	@touch $*.tab.c $*.tab.h
### run: make; make
### stdout
making gram.tab.c from gram.y
all: gram.tab.c gram.tab.h
all: gram.tab.c gram.tab.h
### case: a pattern rule with two targets runs once under -j
### file: gram.y mtime=-100
### file: Makefile mtime=-100
all: gram.tab.h gram.tab.c
	@echo all
%.tab.c %.tab.h: %.y
	@echo making $@; sleep 0.2; touch $*.tab.c $*.tab.h
### run: make -j4
### stdout
making gram.tab.h
all
### case: static pattern rules build each object from its own source
### file: a.c mtime=-100
### file: b.c mtime=-100
### file: Makefile mtime=-100
objs = a.o b.o
all: $(objs)
	@echo link $^
$(objs): %.o: %.c
	@echo compile $< to $@ stem $*; touch $@
### run: make
### stdout
compile a.c to a.o stem a
compile b.c to b.o stem b
link a.o b.o
### case: a static pattern rule target that does not match is reported
### file: a.c
### file: Makefile
objs = a.o b.x
$(objs): %.o: %.c ; @echo $@ from $<
### run: make a.o
### stdout
a.o from a.c
### stderr
Makefile:2: target `b.x' doesn't match the target pattern
### case: vpath finds sources in another directory
### file: fakecc mode=755
#!/bin/sh
out=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; esac; shift; done
echo built > "$out"
### file: src/main.c mtime=-100
### file: src/util.c mtime=-100
### file: Makefile mtime=-100
CC = ./fakecc
vpath %.c src
prog: main.o util.o
	$(CC) -o $@ $^
### run: make; ls
### stdout
./fakecc    -c -o main.o src/main.c
./fakecc    -c -o util.o src/util.c
./fakecc -o prog main.o util.o
Makefile
fakecc
main.o
prog
src
util.o
### case: an up-to-date object found through VPATH is used under its found name
### file: lib/util.c mtime=-100
### file: lib/util.o mtime=-50
### file: main.o mtime=-50
### file: Makefile mtime=-100
VPATH = lib
prog: main.o util.o
	@echo link $^ first $<
util.o: util.c
	@echo compile $@
### run: make
### stdout
link main.o lib/util.o first main.o
### case: an out-of-date object found through VPATH is rebuilt in place
### file: lib/util.c mtime=-10
### file: lib/util.o mtime=-50
### file: Makefile mtime=-100
VPATH = lib
prog: util.o
	@echo link $^
util.o: util.c
	@echo compile $@ from $<
### run: make
### stdout
compile util.o from lib/util.c
link util.o
### case: -k goes on after several failures and names the goal not remade
### file: Makefile
all: a b c
	@echo all
a: ; @false
b: ; @echo b
c: ; @exit 4
### run: make -k
### stdout
b
### stderr
make: *** [a] Error 1
make: *** [c] Error 4
make: Target `all' not remade because of errors.
### status: 2
### case: -k reports a missing prerequisite with no rule and goes on
### file: Makefile
all: a b
	@echo all
a: missing.h ; @echo a
b: ; @echo b
### run: make -k
### stdout
b
### stderr
make: *** No rule to make target `missing.h', needed by `a'.
make: Target `all' not remade because of errors.
### status: 2
### case: without -k the first failure stops the run
### file: Makefile
all: a b
	@echo all
a: ; @false
b: ; @echo b
### run: make
### stderr
make: *** [a] Error 1
### status: 2
### case: -i ignores failures and reports them as ignored
### file: Makefile
all: a b
	@echo all
a: ; @false
b: ; @echo b
### run: make -i
### stdout
b
all
### stderr
make: [a] Error 1 (ignored)
### case: a dash prefix ignores one failing line and the recipe goes on
### file: Makefile
all:
	-@exit 7
	@echo after
### run: make
### stdout
after
### stderr
make: [all] Error 7 (ignored)
### case: -n prints the recipes of a tree with set ages and changes nothing
### file: a.c mtime=-10
### file: a.o mtime=-50
### file: b.c mtime=-100
### file: b.o mtime=-50
### file: prog mtime=-40
### file: Makefile mtime=-100
prog: a.o b.o
	cat a.o b.o > prog
a.o: a.c
	cp a.c a.o
b.o: b.c
	@cp b.c b.o
### run: make -n; make -q; echo q=$?; make -n b.o
### stdout
cp a.c a.o
cat a.o b.o > prog
q=1
make: `b.o' is up to date.
### case: -q is silent, exits 1 when out of date and 0 when up to date
### file: a.c mtime=-100
### file: a.o mtime=-50
### file: Makefile mtime=-100
a.o: a.c
	@echo compile
x: ; @echo x
### run: make -q; echo $?; make -q x; echo $?; touch a.c; make -q; echo $?
### stdout
0
1
1
### case: -t touches the out-of-date targets of a tree, after which -q is content
### file: a.c mtime=-10
### file: a.o mtime=-50
### file: b.c mtime=-100
### file: b.o mtime=-50
### file: prog mtime=-40
### file: Makefile mtime=-100
prog: a.o b.o
	cat a.o b.o > prog
a.o: a.c
	cp a.c a.o
b.o: b.c
	cp b.c b.o
.PHONY: clean
clean: ; rm -f *.o
### run: make -t; make -q; echo q=$?; make; make -t clean; ls *.o
### stdout
touch a.o
touch prog
q=0
make: `prog' is up to date.
make: Nothing to be done for `clean'.
a.o
b.o
### case: -t leaves an empty target empty and creates a missing one
### file: empty mtime=-10
### file: src mtime=-5
### file: Makefile mtime=-100
all: empty new
empty: src ; echo x > $@
new: ; echo x > $@
### run: make -t; wc -c < empty; wc -c < new
### stdout
touch empty
touch new
0
0
### case: target-specific variables reach the prerequisites of the target
### file: Makefile
CFLAGS = -O
prog: CFLAGS += -g
prog: main.o
	@echo link $(CFLAGS)
main.o: ; @echo compile $@ $(CFLAGS)
other.o: ; @echo compile $@ $(CFLAGS)
### run: make; make other.o
### stdout
compile main.o -O -g
link -O -g
compile other.o -O
### case: a pattern-specific variable applies to matching targets only
### file: Makefile
all: a.o b.x
%.o: FLAGS = objflags
a.o b.x: ; @echo $@ [$(FLAGS)]
### run: make
### stdout
a.o [objflags]
b.x []
### case: define, call and eval generate rules for several programs
### file: Makefile
define PROG_template
$(1): $$($(1)_OBJS)
	@echo link $$@ from $$^
ALL += $(1)
endef
foo_OBJS = f1.o f2.o
bar_OBJS = b1.o
$(foreach p,foo bar,$(eval $(call PROG_template,$(p))))
all: $(ALL)
	@echo done $(ALL)
%.o: ; @echo cc $@
### run: make all; make
### stdout
cc f1.o
cc f2.o
link foo from f1.o f2.o
cc b1.o
link bar from b1.o
done foo bar
cc f1.o
cc f2.o
link foo from f1.o f2.o
### case: secondary expansion reads per-target source lists
### file: m1.c
### file: m2.c
### file: t.c
### file: Makefile
.SECONDEXPANSION:
main_SRCS = m1.c m2.c
test_SRCS = t.c
main test: $$($$@_SRCS)
	@echo $@: $^
objs = m1.o
$(objs): %.o: $$*.c
	@echo $@ from $<
### run: make main test m1.o
### stdout
main: m1.c m2.c
test: t.c
m1.o from m1.c
### case: secondary expansion sees the automatic variables of the target
### file: Makefile
.SECONDEXPANSION:
all: lib.a
lib.a: $$(patsubst %.a,%.src,$$@) | $$(@D)/dir
	@echo $@ needs $^ order-only $|
%.src: ; @echo make $@
./dir: ; @echo make $@
### run: make
### stdout
make lib.src
make dir
lib.a needs lib.src order-only dir
### case: .ONESHELL runs the whole recipe in one shell
### dir: sub
### file: Makefile
.ONESHELL:
all:
	@x=hello
	echo $$x
	cd sub
	pwd | sed 's,.*/,,'
### run: make
### stdout
hello
sub
### case: .ONESHELL echoes the whole script once
### file: Makefile
.ONESHELL:
all:
	echo one
	echo two
### run: make
### stdout
echo one
echo two
one
two
### case: .DELETE_ON_ERROR removes a target whose recipe failed after writing it
### file: Makefile
.DELETE_ON_ERROR:
out.txt: ; echo partial > $@; false
### run: make; ls
### stdout
echo partial > out.txt; false
Makefile
### stderr
make: *** [out.txt] Error 1
make: *** Deleting file `out.txt'
### case: without .DELETE_ON_ERROR a failed target stays
### file: Makefile
out.txt: ; @echo partial > $@; false
### run: make; ls
### stdout
Makefile
out.txt
### stderr
make: *** [out.txt] Error 1
### case: .DELETE_ON_ERROR leaves a precious target alone
### file: Makefile
.DELETE_ON_ERROR:
.PRECIOUS: out.txt
out.txt: ; @echo partial > $@; false
### run: make; ls
### stdout
Makefile
out.txt
### stderr
make: *** [out.txt] Error 1
### case: a generated dependency makefile is made, read after a restart and used
### file: main.c mtime=-100
### file: main.h mtime=-100
### file: Makefile mtime=-100
all: main.o
	@echo all done
include main.d
main.d: main.c
	@echo generating $@
	@echo 'main.o: main.h' > $@
main.o: main.c
	@echo compile $@ from $^; touch $@
### run: make; make
### stdout
generating main.d
compile main.o from main.c main.h
all done
all done
### stderr
Makefile:3: main.d: No such file or directory
### case: an included makefile that cannot be made is reported and fatal
### file: Makefile
all: ; @echo all
include missing.mk
### run: make
### stderr
Makefile:2: missing.mk: No such file or directory
make: *** No rule to make target `missing.mk'.  Stop.
### status: 2
### case: -include of a makefile that cannot be made is silent
### file: Makefile
all: ; @echo all $(MAKE_RESTARTS)
-include missing.mk
### run: make
### stdout
all
### case: -include of a generated file restarts once and sees its variables
### file: Makefile
all: ; @echo V=$(V) restarts=$(MAKE_RESTARTS)
-include gen.mk
gen.mk: ; @echo 'V = generated' > $@
### run: make; make
### stdout
V=generated restarts=1
V=generated restarts=
### case: a simple pattern-specific assignment applies to matching targets
### file: Makefile
T := t
%.x: R := foo
%.y: U := $(T)
a.x: ; @echo R=$(R) flavor=$(flavor R)
b.y: ; @echo U=$(U)
### run: make a.x b.y
### stdout
R=foo flavor=simple
U=t
### case: recursive and appending pattern-specific assignments apply
### file: Makefile
X = early
CFLAGS = -O
%.x: Q = $(X)
%.x: CFLAGS += -g
X = late
a.x: ; @echo Q=$(Q) CFLAGS=$(CFLAGS)
### run: make
### stdout
Q=late CFLAGS=-O -g
### case: objects go into a directory made first through an order-only prerequisite
### file: x.c mtime=-100
### file: y.c mtime=-100
### file: Makefile mtime=-100
OBJDIR = obj
$(OBJDIR)/%.o: %.c | $(OBJDIR)
	@echo cc $< -o $@; touch $@
$(OBJDIR): ; mkdir $@
all: $(OBJDIR)/x.o $(OBJDIR)/y.o
.DEFAULT_GOAL = all
### run: make; make
### stdout
mkdir obj
cc x.c -o obj/x.o
cc y.c -o obj/y.o
make: Nothing to be done for `all'.
### case: a suffix rule of the makefile's own suffixes
### file: a.in
### file: Makefile
.SUFFIXES: .in .out
.in.out:
	@echo convert $< $@ stem $*; cp $< $@
all: a.out
### run: make all
### stdout
convert a.in a.out stem a
### case: -n over a chain echoes the removal of the intermediate without removing anything
### file: a.src
### file: Makefile
%.o: %.c ; @echo cc $@; touch $@
%.c: %.src ; @echo gen $@; cp $< $@
### run: make -n a.o; ls
### stdout
echo gen a.c; cp a.src a.c
echo cc a.o; touch a.o
rm a.c
Makefile
a.src
### case: .SECONDARY keeps the intermediate files of a chain
### file: a.src
### file: Makefile
.SECONDARY:
%.o: %.c ; @echo cc $@; touch $@
%.c: %.src ; @echo gen $@; cp $< $@
### run: make a.o; ls
### stdout
gen a.c
cc a.o
Makefile
a.c
a.o
a.src
### case: dependency files written by the compiler are read on the next run
### file: mdcc mode=755
#!/bin/sh
out=; src=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; *.c) src=$1;; esac; shift; done
echo built > "$out"
echo "$out: $src $(grep '^#include' $src | sed 's/.*"\(.*\)".*/\1/')" > "${out%.o}.d"
### file: main.c mtime=-100
#include "a.h"
### file: a.h mtime=-100
### file: Makefile mtime=-100
CC = ./mdcc
OBJS = main.o
prog: $(OBJS) ; @echo link
-include $(OBJS:.o=.d)
### run: make; cat main.d; make; touch a.h; make
### stdout
./mdcc    -c -o main.o main.c
link
main.o: main.c a.h
link
./mdcc    -c -o main.o main.c
link
### case: -j with several failures waits for the running jobs, -k goes on
### file: Makefile
all: a b c
a: ; @sleep 0.3; false
b: ; @while [ ! -e c.started ]; do sleep 0.01; done; false
c: ; @touch c.started; sleep 0.5; echo c done
### run: make -j3; echo rc=$?; make -j3 -k; echo rc=$?
### stdout
c done
rc=2
c done
rc=2
### stderr
make: *** [b] Error 1
make: *** Waiting for unfinished jobs....
make: *** [a] Error 1
make: *** [b] Error 1
make: *** [a] Error 1
make: Target `all' not remade because of errors.
### case: included makefiles are remade under -n, -q and -t too
### file: Makefile
include gen.mk
all: ; echo V=$(V)
gen.mk: ; echo "V = 1" > $@
### run: make -n; rm gen.mk; make -q; echo q=$?; rm gen.mk; make -t; ls
### stdout
echo "V = 1" > gen.mk
echo V=1
echo "V = 1" > gen.mk
q=1
echo "V = 1" > gen.mk
touch all
Makefile
all
gen.mk
### stderr
Makefile:1: gen.mk: No such file or directory
Makefile:1: gen.mk: No such file or directory
Makefile:1: gen.mk: No such file or directory
