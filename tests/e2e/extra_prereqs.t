# .EXTRA_PREREQS: prerequisites that decide whether a target is out of date
# and are made first, yet appear in no automatic variable; and
# .NOTINTERMEDIATE, which keeps files of a chain from being intermediate.
### case: the global value is made first, is in no automatic variable, and a newer one triggers a rebuild
### file: Makefile
.EXTRA_PREREQS = tool
out: in | dir
	@echo out: '<$<> ^$^ +$+ ?$? |$| *$*'; touch $@
tool: ; @echo make tool; touch tool
in dir: ; @touch $@
### run: make; make; sleep 0.01; touch tool; make
### stdout
make tool
out: <in> ^in +in ?in |dir *
make: `out' is up to date.
out: <in> ^in +in ?in |dir *

### case: a target-specific and a pattern-specific value replace the global one
### file: Makefile
.EXTRA_PREREQS := global
all: a.o b
b: .EXTRA_PREREQS = btool
b: ; @echo b: '^$^ +$+'
%.o: .EXTRA_PREREQS = cc
a.o: a.c ; @echo a.o: '<$<> ^$^ ?$?'
a.c cc btool: ; @echo make $@
global: ; @echo make $@
### run: make
### stdout
make global
make a.c
make cc
a.o: <a.c> ^a.c ?a.c
make btool
b: ^ +

### case: the prerequisites of an implicit rule are found without them, and $< $^ ignore them
### file: Makefile
x.out: .EXTRA_PREREQS = x.alt
%.out: %.alt ; @echo from alt
%.out: %.in ; @echo $@ from '$< $^'
%.alt: ; @echo make $@
### file: x.in
### run: make x.out
### stdout
make x.alt
x.out from x.in x.in

### case: a prerequisite both named and extra is named in the automatic variables
### file: Makefile
.EXTRA_PREREQS = b a
out: a ; @echo '$^'
a b: ; @:
### run: make
### stdout
a

### case: .NOTINTERMEDIATE keeps a chained file, by name or by pattern, and then makes it when it is missing
### file: Makefile
%.b: %.a ; @cp $< $@; echo made $@
%.c: %.b ; @cp $< $@; echo made $@
### file: name.mk
include Makefile
.NOTINTERMEDIATE: x.b
### file: pattern.mk
include Makefile
.NOTINTERMEDIATE: %.b
### file: all.mk
include Makefile
.NOTINTERMEDIATE:
### file: x.a
### run: k() { test -f x.b && echo kept || echo gone; }; make x.c; k; rm x.c; make -f name.mk x.c; k; rm x.b; make -f pattern.mk x.c; k; rm x.b; make -f all.mk x.c; k
### stdout
made x.b
made x.c
rm x.b
gone
made x.b
made x.c
kept
made x.b
made x.c
kept
made x.b
made x.c
kept

### case: a file both .NOTINTERMEDIATE and .INTERMEDIATE or .SECONDARY
### file: Makefile
all: ; @:
### file: i.mk
include Makefile
.NOTINTERMEDIATE: %.b
.INTERMEDIATE: x.b
### file: s.mk
include Makefile
.NOTINTERMEDIATE: x.b
.SECONDARY: x.b
### file: g.mk
include Makefile
.NOTINTERMEDIATE:
.SECONDARY:
### run: make -f i.mk; make -f s.mk; make -f g.mk; echo $?
### stdout
2
### stderr
make: *** `x.b' cannot be both .NOTINTERMEDIATE and .INTERMEDIATE.  Stop.
make: *** `x.b' cannot be both .NOTINTERMEDIATE and .SECONDARY.  Stop.
make: *** .NOTINTERMEDIATE and .SECONDARY without prerequisites contradict each other.  Stop.
