# Target-specific and pattern-specific variables.
### case: prerequisites inherit the target's values
### file: Makefile
X = global
all: X = all
all: dep ; @echo all $(X)
dep: ; @echo dep $(X)
other: ; @echo other $(X)
### run: make all other
### stdout
dep all
all all
other global

### case: private values are not inherited
### file: Makefile
X = global
all: private X = all
all: dep ; @echo all $(X)
dep: ; @echo dep $(X)
### run: make
### stdout
dep global
all all

### case: appending in a target joins the outer value
### file: Makefile
X = a
Y := $(X)
t: X += b
t: Y += c
t: Z += z
t: ; @echo '[$(X)] [$(Y)] [$(Z)]'
### run: make
### stdout
[a b] [a c] [z]

### case: conditional assignment in a target sees the outer value
### file: Makefile
X = g
t: X ?= tv
t: W ?= tw
t: ; @echo $(X) $(W)
### run: make
### stdout
g tw

### case: the command line beats a target value unless overridden
### file: Makefile
t: X = t
t: override Y = t
t: ; @echo $(X) $(Y)
### run: make X=cmd Y=cmd
### stdout
cmd t

### case: the longer pattern wins
### file: Makefile
%.x: V = pat
foo%.x: V = foo
all: foo1.x bar.x
%.x: ; @echo $@ $(V)
### run: make
### stdout
foo1.x foo
bar.x pat

### case: a target value is exported like the global one
### file: Makefile
export X = g
t: X = mine
t: ; @printenv X
### run: make
### stdout
mine

### case: dump of target and pattern values
### file: Makefile
%.x: V := pat
t: X = all
t: ; @:
### run: make -p
### stdout contains
# Pattern-specific Variable Values

%.x :
# makefile (from `Makefile', line 1)
# V := pat

# 1 pattern-specific variable values
t:
# makefile (from `Makefile', line 2)
# X = all

### case: conditional assignment in a target keeps the target's own value
### file: Makefile
t: X = tv
t: X ?= other
t: ; @echo $(X)
### run: make
### stdout
tv

### case: own values come before pattern values and those before the parent's
### file: Makefile
all: A = parent
all: B = parent
all: C = parent
all: sub.x
%.x: B = pattern
%.x: C = pattern
sub.x: C = own
sub.x: ; @echo $(A) $(B) $(C)
### run: make
### stdout
parent pattern own

### case: appending in a pattern value joins the global value
### file: Makefile
F = -O
%.x: F += -g
all: a.x
%.x: ; @echo $(F)
### run: make
### stdout
-O -g

### case: appending in a prerequisite joins the parent's value
### file: Makefile
F = g
all: F += p
all: dep
dep: F += d
dep: ; @echo $(F)
### run: make
### stdout
g p d

### case: values reach the far end of long chains of prerequisites
### file: Makefile
X = global
$(foreach i,$(shell seq 1 30),$(eval c$(i): c$(shell expr $(i) + 1) ; @echo c$(i) $$(X) $$(Y)))
c31: shared ; @echo c31 $(X) $(Y)
c1: X = one
c12: Y = mid
c20: private X = priv
c2%: Y += pat
shared: ; @echo shared $(X) $(Y)
other: shared ; @echo other $(X)
other: X = fromother
### run: make -s c1 other && make -s other c1 | sed -n 1,3p
### stdout
shared one mid pat pat pat pat pat pat pat pat pat pat
c31 one mid pat pat pat pat pat pat pat pat pat pat
c30 one mid pat pat pat pat pat pat pat pat pat pat
c29 one mid pat pat pat pat pat pat pat pat pat pat
c28 one mid pat pat pat pat pat pat pat pat pat
c27 one mid pat pat pat pat pat pat pat pat
c26 one mid pat pat pat pat pat pat pat
c25 one mid pat pat pat pat pat pat
c24 one mid pat pat pat pat pat
c23 one mid pat pat pat pat
c22 one mid pat pat pat
c21 one mid pat pat
c20 priv mid pat
c19 one mid
c18 one mid
c17 one mid
c16 one mid
c15 one mid
c14 one mid
c13 one mid
c12 one mid
c11 one
c10 one
c9 one
c8 one
c7 one
c6 one
c5 one
c4 one
c3 one
c2 one
c1 one
other fromother
shared fromother
other fromother
c31 one mid pat pat pat pat pat pat pat pat pat pat
### case: values an eval in a recipe gives during the run reach the targets made later, through chains already linked
### file: Makefile
all: p x.z ; @echo all [$(V)] [$(W)]
p: q ; @echo p [$(V)] [$(W)]$(eval all: W = late-all)$(eval q: V = late-q)
q: r ; @echo q [$(V)] [$(W)]
r: ; @echo r [$(V)] [$(W)]$(eval p: V = from-r)$(eval %.z: V = patz)
x.z: ; @echo x.z [$(V)]
### run: make
### stdout
r [] []
q [from-r] []
p [from-r] []
x.z [patz]
all [] [late-all]
