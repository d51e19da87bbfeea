# Rule lines: explicit, multiple targets, double-colon, static pattern,
# pattern rules, inline recipes, order-only prerequisites, special targets
# handled by the reader and the default goal.
### case: prerequisites, order-only prerequisites and the database
### file: Makefile
all: a b | c
	@echo all
a b c: ; @:
### run: make -r -p
### stdout contains
all: a b | c
#  recipe to execute (from `Makefile', line 2):
	@echo all

### case: a later rule with a recipe puts its prerequisites first
### file: Makefile
x: b
x: c ; @echo $^
y: b ; @echo $^
y: c
b c: ; @:
### run: make x y
### stdout
c b
b c

### case: several targets share one rule
### file: Makefile
a b: ; @echo made $@
### run: make a b
### stdout
made a
made b

### case: inline recipes keep comments, a comment before ; drops the recipe
### file: Makefile
all: b ; @echo 'a#b'
b: # x ; @echo wrong
### run: make
### stdout
a#b

### case: recipe lines after blank and comment lines
### file: Makefile
all:
	@echo one

# a comment
	@echo two
### run: make
### stdout
one
two

### case: recipe continuation lines
### file: Makefile
all:
	@echo one \
	two
### run: make
### stdout
one two

### case: double-colon rules run each recipe
### file: Makefile
all:: ; @echo one
all:: ; @echo two
### run: make
### stdout
one
two

### case: double-colon records in the database
### file: Makefile
a:: x
	@echo a1
a:: y
	@echo a2
x y: ; @:
### run: make -r -p
### stdout contains
a:: x
#  recipe to execute (from `Makefile', line 2):
	@echo a1
a:: y
#  recipe to execute (from `Makefile', line 4):
	@echo a2

### case: static pattern rules
### file: Makefile
all: foo.o bar.o
foo.o bar.o: %.o: %.c common
	@echo $@ from $< stem $*
foo.c bar.c common: ; @:
### run: make -r
### stdout
foo.o from foo.c stem foo
bar.o from bar.c stem bar

### case: a static pattern target outside the pattern
### file: Makefile
all: foo.o baz.c
foo.o baz.c: %.o: %.c ; @echo $@ [$^]
foo.c: ; @:
### run: make -r
### stdout
foo.o [foo.c]
baz.c []
### stderr
Makefile:2: target `baz.c' doesn't match the target pattern

### case: pattern rules
### file: Makefile
%.out: %.in ; @echo $* from $<
### file: x.in
### run: make -r x.out
### stdout
x from x.in

### case: rules and recipes produced by expansion
### file: Makefile
R1 = all: x
R2 = x: ; @echo made $$@
$(R1)
$(R2)
### run: make
### stdout
made x

### case: a rule without targets drops its recipe lines
### file: Makefile
: foo
	@echo dropped
all: ; @echo all
### run: make
### stdout
all

### case: wildcards in targets and prerequisites
### file: Makefile
all: *.c ; @echo $(sort $^)
### file: a.c
### file: b.c
### run: make
### stdout
a.c b.c

### case: target-specific variables
### file: Makefile
all: V = -O ; x
all: W := w
all: override O = target
all: ; @echo '$(V)|$(W)|$(O)|$(C)'
all: C = target
### run: make O=cmd C=cmd
### stdout
-O ; x|w|target|cmd

### case: pattern-specific variables
### file: Makefile
all: x.o y.c
%.o: P = object
x.o y.c: ; @echo $@ [$(P)]
### run: make
### stdout
x.o [object]
y.c []

### case: overriding a recipe warns twice
### file: Makefile
all:
	@echo first
all:
	@echo second
### run: make
### stdout
second
### stderr
Makefile:4: warning: overriding recipe for target `all'
Makefile:2: warning: ignoring old recipe for target `all'

### case: a target twice in one rule
### file: Makefile
all all: ; @echo once
### run: make
### stdout
once
### stderr
Makefile:1: target `all' given more than once in the same rule.

### case: the default goal skips dot targets and patterns
### file: Makefile
.PHONY: all
.c.o:
%.x: ; @:
all: ; @echo all
### run: make
### stdout
all

### case: a target that looks like a suffix rule is not the default goal
### file: Makefile
.SUFFIXES: x .y
x.y: ; @echo wrong
x: ; @echo wrong
real: ; @echo real
### run: make
### stdout
real

### case: a first target with a slash can be the default goal
### file: Makefile
./all: ; @echo dot-slash
other: ; @echo other
### run: make
### stdout
dot-slash

### case: .DEFAULT_GOAL chooses the goal
### file: Makefile
.DEFAULT_GOAL = b
a: ; @echo a
b: ; @echo b
### run: make
### stdout
b

### case: .SUFFIXES without prerequisites clears the list
### file: Makefile
.SUFFIXES:
.SUFFIXES: .q
all: ; @:
### run: make -p
### stdout contains
.SUFFIXES: .q

### case: .SECONDEXPANSION keeps prerequisite text for later
### file: Makefile
.SECONDEXPANSION:
all: $$(DEPS) ; @echo $^
DEPS = late
late: ; @:
### run: make
### stdout
late

### case: .POSIX sets the shell flags
### file: Makefile
.POSIX:
$(info $(.SHELLFLAGS))
all: ; @:
### run: make
### stdout
-ec

### case: .ONESHELL runs a recipe as one script
### file: Makefile
.ONESHELL:
all:
	@x=kept
	echo $$x
### run: make
### stdout
kept
