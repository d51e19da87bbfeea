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

### case: call, foreach and eval share the expansion buffer without losing text
### file: Makefile
f = <$(1)|$(2)|$(3)>
g = $(call f,$(1))
$(info A $(call g,x,y,z))
$(info B $(call f,$(call f,p),q))
$(foreach v,a b,$(eval v_$(v) := $(v)$(v))$(eval v = loop))
$(info C [$(v)] [$(v_a)] [$(v_b)])
w = outer
$(info D $(foreach w,1 2,$(w)$(foreach w,x,$(w)))$(w))
mk = $(eval $(1): ; @echo rule $$@ $(2) [$$(value v)])
$(call mk,t1,one)
$(info E $(call subst,a,b,aXa) $(call foreach,q,1 2,[$$q]) $(call if,,then,else))
rec = $(if $(1),$(firstword $(1)) $(call rec,$(wordlist 2,99,$(1))))
$(info F [$(strip $(call rec,a b c))] $(words $(foreach i,1 2 3,$(call f,$(i)))))
### run: make
### stdout
A <x||>
B <<p||>|q|>
C [loop] [aa] [bb]
D 1x 2xouter
E bXb [1] [2] else
F [a b c] 3
rule t1 one [loop]

### case: the variable dump writes each value so that it reads back the same
### file: Makefile
BL := $(subst x, ,xxx)
DOL := a$$b
REC = $(DOL) $$x
define ML
one
two
endef
E = file
t: private T += t1
%.o: P := $$p
t: ; @:
### file: want
E = env
REC = $(DOL) $$x
BL := $(subst ,,   )
DOL := a$$b
# T += t1
### env: E=env
### run: make -e -p > dump; while IFS= read -r l; do grep -B1 -x -F -e "$l" dump; done < want; sed -n '/^define ML$/,/^endef$/p' dump; grep -A2 '^%.o :$' dump; grep 'pattern-specific variable values' dump
### stdout
# environment under -e
E = env
# makefile (from `Makefile', line 3)
REC = $(DOL) $$x
# makefile (from `Makefile', line 1)
BL := $(subst ,,   )
# makefile (from `Makefile', line 2)
DOL := a$$b
# makefile private (from `Makefile', line 9)
# T += t1
define ML
one
two
endef
%.o :
# makefile (from `Makefile', line 10)
# P := $$p
# 1 pattern-specific variable values

