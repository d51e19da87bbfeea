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
