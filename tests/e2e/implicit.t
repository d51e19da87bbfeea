# Implicit rule search: built-in and makefile pattern rules, suffix rules,
# stem ordering, directories, chains, terminal and multi-target rules.
### case: built-in rule compiles and links with the makefile's CC
### file: main.c mtime=-10
### file: Makefile
CC = echo cc
prog: main.o
	@echo link $@ from $^
### run: make
### stdout
echo cc    -c -o main.o main.c
cc -c -o main.o main.c
link prog from main.o
### status: 0

### case: built-in rule uses the default CC, CFLAGS and CPPFLAGS
### file: main.c mtime=-10
### file: cc mode=755
#!/bin/sh
echo "fake compiler: $*"
### run: PATH=.:$PATH make -s main.o CFLAGS=-O2 CPPFLAGS=-DX
### stdout
fake compiler: -O2 -DX -c -o main.o main.c
### status: 0

### case: a program from its source by the single-suffix rule
### file: hello.c mtime=-10
### run: make -n hello
### stdout
cc     hello.c   -o hello
### status: 0

### case: no built-in rules with -r
### file: main.c mtime=-10
### run: make -r main.o
### stderr
make: *** No rule to make target `main.o'.  Stop.
### status: 2

### case: -R drops the default variables as well as the rules
### file: Makefile
all:
	@echo "[$(CC)] [$(RM)]"
### run: make -R
### stdout
[] []
### status: 0

### case: default variables remain under -r
### file: Makefile
all:
	@echo "[$(CC)] [$(RM)] [$(SUFFIXES)]"
### run: make -r
### stdout
[cc] [rm -f] []
### status: 0

### case: the shorter stem wins whatever the rule order
### file: foo.c mtime=-10
### file: oo.x mtime=-10
### file: Makefile
%.o: %.c
	@echo plain $* from $<
f%.o: %.x
	@echo specific $* from $<
### run: make foo.o
### stdout
specific oo from oo.x
### status: 0

### case: among equal stems the earlier rule wins
### file: foo.c mtime=-10
### file: foo.d mtime=-10
### file: Makefile
%.o: %.d
	@echo from d
%.o: %.c
	@echo from c
### run: make -r foo.o
### stdout
from d
### status: 0

### case: a rule defined twice is replaced by the later one
### file: foo.c mtime=-10
### file: Makefile
%.o: %.c
	@echo first
%.o: %.c
	@echo second
### run: make foo.o
### stdout
second
### status: 0

### case: a makefile rule keeps the built-in one out
### file: foo.c mtime=-10
### file: Makefile
%.o: %.c
	@echo mine $<
### run: make foo.o
### stdout
mine foo.c
### status: 0

### case: a directory part is kept out of the pattern and put back
### dir: sub
### file: sub/foo.c mtime=-10
### file: Makefile
%.o: %.c
	@echo stem $* from $< to $@
### run: make sub/foo.o
### stdout
stem sub/foo from sub/foo.c to sub/foo.o
### status: 0

### case: a pattern with a directory matches the whole name
### dir: src
### dir: dir
### file: src/foo.c mtime=-10
### file: Makefile
dir/%.o: src/%.c
	@echo stem $* from $<
### run: make dir/foo.o
### stdout
stem foo from src/foo.c
### status: 0

### case: a chain through a missing intermediate file
### file: a.y mtime=-10
### file: Makefile
%.o: %.c
	@echo compile $< ; touch $@
%.c: %.y
	@echo generate $@ from $< ; touch $@
### run: make a.o && ls
### stdout
generate a.c from a.y
compile a.c
rm a.c
Makefile
a.o
a.y
### status: 0

### case: a missing prerequisite nothing can make defeats the rule
### file: Makefile
%.o: %.c
	@echo compile $<
### run: make -r nothing.o
### stderr
make: *** No rule to make target `nothing.o'.  Stop.
### status: 2

### case: a terminal rule needs its prerequisite to exist
### file: x,v mtime=-10
### file: Makefile
%:: %,v
	@echo checkout $@ from $<
### run: make -r x && make -r y
### stdout
checkout x from x,v
### stderr
make: *** No rule to make target `y'.  Stop.
### status: 2

### case: a match-anything rule is not used for a name with a known suffix
### file: x.c mtime=-10
### file: x.c.src mtime=-10
### file: Makefile
%: %.src
	@echo anything $@
all: x.c
	@echo done
### run: make
### stdout
done
### status: 0

### case: a match-anything rule applies to a name without a known suffix
### file: thing.src mtime=-10
### file: Makefile
%: %.src
	@echo anything $@ from $<
### run: make thing
### stdout
anything thing from thing.src
### status: 0

### case: one run of a multi-target rule makes all its targets
### file: foo.src mtime=-10
### file: Makefile
all: foo.x1 foo.x2
%.x1 %.x2: %.src
	@echo making $@ and friends; touch $*.x1 $*.x2
### run: make
### stdout
making foo.x1 and friends
### status: 0

### case: a user suffix rule becomes a pattern rule
### file: a.in mtime=-10
### file: Makefile
.SUFFIXES:
.SUFFIXES: .in .out
.in.out:
	@echo convert $< to $@
### run: make a.out
### stdout
convert a.in to a.out
### status: 0

### case: a suffix rule needs both suffixes to be known
### file: a.in mtime=-10
### file: Makefile
.SUFFIXES:
.in.out:
	@echo convert $< to $@
### run: make a.out
### stderr
make: *** No rule to make target `a.out'.  Stop.
### status: 2

### case: a suffix rule to .a also makes archive members
### file: m.c mtime=-10
### file: Makefile
.SUFFIXES:
.SUFFIXES: .c .a
.c.a:
	@echo member $% of $@ from $<
### run: make -r 'lib.a(m.o)'
### stdout
member m.o of lib.a from m.c
### status: 0

### case: secondary expansion in a pattern rule
### file: a.src mtime=-10
### file: a.extra mtime=-10
### file: Makefile
.SECONDEXPANSION:
%.out: $$*.src $$(addsuffix .extra,%)
	@echo $@ from $^
### run: make a.out
### stdout
a.out from a.src a.extra
### status: 0

### case: order-only prerequisites of a pattern rule
### file: a.c mtime=-10
### file: Makefile
%.o: %.c | stamp
	@echo $@ from [$^] after [$|]
stamp: ; @echo stamp
### run: make -r a.o
### stdout
stamp
a.o from [a.c] after [stamp]
### status: 0

### case: implicit search is traced under -d
### file: a.c mtime=-10
### file: Makefile
%.o: %.c
	@:
### run: make -r --debug=i a.o
### stdout contains
 Looking for an implicit rule for `a.o'.
 Trying pattern rule with stem `a'.
 Trying implicit prerequisite `a.c'.
### status: 0

### case: the built-in C++ rule names a real compiler
### file: x.cc
### run: make -n x.o
### stdout
g++    -c -o x.o x.cc
