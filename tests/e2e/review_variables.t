# Variables, expansion and functions: cases found by reading the code
# against the intended behaviour.
### case: a pattern-specific ?= that finds a global value leaves it alone
### file: Makefile
export X = global
%.o: private X ?= pat
%.o: export Y ?= pat
Y = gy
all: foo.o bar.c ; @echo "all: [$X] [$$X] [$$Y]"
foo.o: ; @echo "foo.o: [$X] [$$X] [$$Y]"
bar.c: ; @echo "bar.c: [$X] [$$X] [$$Y]"
### run: make
### stdout
foo.o: [global] [global] []
bar.c: [global] [global] []
all: [global] [global] []

### case: a target-specific private ?= that finds a global value leaves it alone
### skip: bug: the target-specific reader applies private/export to the outer record that ?= returned
### file: Makefile
export X = global
t: private X ?= tgt
all: t u ; @echo "all: [$X] [$$X]"
t u: ; @echo "$@: [$X] [$$X]"
### run: make
### stdout
t: [global] [global]
u: [global] [global]
all: [global] [global]

### case: the recipe environment: what is exported and how values are written
### file: Makefile
export FILE = f$(PART)
PART = p
unexport HIDDEN
t: HIDDEN = th
t: G = tg
export G
MAKELEVEL = 7
a-b = nope
export c-d = yes
.EXPORT_ALL_VARIABLES:
t: ; @env | grep -E '^(FILE|HIDDEN|G|DOL|CMD|MAKELEVEL|SHELL|c-d|a-b|PART)=' | sort
### env: DOL=a$(x)b
### env: HIDDEN=env
### env: SHELL=/no/such/shell
### run: make CMD='$(PART)$(PART)'
### stdout
CMD=pp
DOL=a$(x)b
FILE=fp
G=tg
MAKELEVEL=1
PART=p
SHELL=/no/such/shell

### case: += and ?= across target, pattern and global scopes
### file: Makefile
S := s$(R)
R = r
t.o: S += $$x-$(R)
t.o: R += tr
%.o: R += pr
%.o: N ?= pat
t.o: N ?= tgt
%.o: Q := q
t.o: Q += tq
t.o: ; @echo '[$S] [$R] [$N] [$Q] $(flavor Q) $(origin N)'
R += late
### run: make
### stdout
[s $x-r late pr tr] [r late pr tr] [tgt] [q tq] recursive file

