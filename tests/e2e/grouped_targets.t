# Grouped targets: "T1 T2 &: P" makes every target with one run of the
# recipe; "&::" is the double-colon form. The runs are counted by the
# recipes themselves.
### case: under -j4 the group's recipe runs once, and a target waiting for a member waits for that run
### file: Makefile
all: a b c x
	@wc -l < runs; cat order
a b c &: src
	@echo run >> runs; sleep 0.3; touch a b c; echo group done >> order
x: b
	@test -f b && echo x after the group >> order
src: ; @touch src
### run: make -j4
### stdout
1
group done
x after the group

### case: a newer prerequisite or a missing member re-runs the recipe once, with $@ the member that started it
### file: Makefile
all: a b c
a b c &: src
	@echo $@ >> runs; touch a b c
### file: src mtime=-100
### file: a mtime=-50
### file: b mtime=-50
### file: c mtime=-50
### run: make -j4; echo ---; touch src; make -j4; cat runs; rm b runs; echo ---; make -j4 b all; cat runs; make
### stdout
make: Nothing to be done for `all'.
---
a
---
make: Nothing to be done for `all'.
b
make: Nothing to be done for `all'.

### case: -n prints the recipe once, -t touches every member, even for one member asked for; -q then finds nothing to do
### file: Makefile
all: a b
a b &: ; touch a b
### run: make -n; make -t; ls a b; make -q; echo q=$?; rm a b; make -t a; make -q b; echo q=$?
### stdout
touch a b
touch a
touch b
a
b
q=0
touch a
touch b
q=0

### case: a member that depends on another member is made by the one run, serially, under -j and shuffled, with no cycle reported
### file: Makefile
all: b c
a b &: src
	@echo run >> runs; sleep 0.1; touch a b
b: a
c: a b ; @touch c
src: ; @touch src
### run: make 2>&1; wc -l < runs; rm -f runs a b c src; make -j8 2>&1; wc -l < runs; rm runs; make -j8 -B --shuffle=reverse 2>&1; wc -l < runs; make -B -j8 b 2>&1; wc -l < runs
### stdout
1
1
1
2

### case: under -n what depends on any member of a group that would run is shown too
### file: Makefile
all: use1 use2
p.c p.h &: p.y
	touch p.c p.h
use1: p.c ; touch $@
use2: p.h ; touch $@
### file: use1 mtime=-50
### file: use2 mtime=-50
### file: p.c mtime=-100
### file: p.h mtime=-100
### file: p.y
### run: make -n
### stdout
touch p.c p.h
touch use1
touch use2

### case: the double-colon form runs each grouped rule once for the group
### file: Makefile
all: a b
a b &:: ; @echo one $@
a b &:: ; @echo two $@
### run: make -j4; make b
### stdout
one a
two a
one b
two b

### case: in a pattern rule &: means the same as :
### file: Makefile
%.x %.y &: ; @echo $@ $*
### run: make q.y q.x
### stdout
q.y q
make: Nothing to be done for `q.x'.

### case: a target named twice in one group is one member
### file: Makefile
a a b &: ; @echo $@ >> runs
### run: make a b 2>&1; cat runs
### stdout
Makefile:1: target `a' given more than once in the same rule.
make: `b' is up to date.
a

### case: a grouped rule without a recipe
### file: Makefile
a b &: c
c: ; @:
### run: make
### stderr
Makefile:1: *** grouped targets must provide a recipe.  Stop.
### status: 2

### case: a grouped rule with a static pattern
### file: Makefile
a.o b.o &: %.o: %.c ; @:
### run: make
### stderr
Makefile:1: *** grouped targets cannot be used in a static pattern rule.  Stop.
### status: 2

### case: a target in two groups
### file: Makefile
a b &: ; @:
b c &: ; @:
### run: make
### stderr
Makefile:2: *** target `b' is already a member of another grouped rule.  Stop.
### status: 2

### case: the dump lists the other members
### file: Makefile
a b &: ; @:
### run: make -pq a
### stdout contains
a:
#  Also makes: b
### status: 1
