# Assignments: flavours, appending, origins and the environment of recipes.
### case: recursive and simple flavours
### file: Makefile
y = 1
r = $(y)
s := $(y)
y = 2
all: ; @echo r=$(r) s=$(s)
### run: make
### stdout
r=2 s=1

### case: appending to each flavour
### file: Makefile
y = 1
a = a $(y)
a += +$(y)
b := b $(y)
b += +$(y)
c += c
e =
e += x
y = 2
all: ; @echo '[$(a)] [$(b)] [$(c)] [$(e)]'
### run: make
### stdout
[a 2 +2] [b 1 +1] [c] [ x]

### case: conditional assignment keeps an earlier or imported value
### file: Makefile
x ?= 1
x ?= 2
ENVV ?= mk
all: ; @echo $(x) $(ENVV)
### env: ENVV=env
### run: make
### stdout
1 env

### case: command line beats the makefile, override beats the command line
### file: Makefile
x = file
x += more
override y = over
all: ; @echo $(x) $(y)
### run: make x=cmd y=cmd
### stdout
cmd over

### case: makefile beats the environment
### file: Makefile
FOO = file
all: ; @echo $(FOO)
### env: FOO=env
### run: make
### stdout
file

### case: the environment wins under -e
### file: Makefile
FOO = file
all: ; @echo $(FOO)
### env: FOO=env
### run: make -e
### stdout
env

### case: computed names and odd operators
### file: Makefile
b = c
a$(b) = 1
x!!=echo y
all: ; @echo $(ac) $(x!)
### run: make
### stdout
1 y

### case: empty variable name
### file: Makefile
$(nothing) = 1
all: ; @:
### run: make
### stderr
Makefile:1: *** empty variable name.  Stop.
### status: 2

### case: recipe prefix
### file: Makefile
.RECIPEPREFIX = >
a:
>@echo hi
.RECIPEPREFIX =
b:
	@echo tab
### run: make a b
### stdout
hi
tab

### case: the list of variables
### file: Makefile
my_var = 1
all: ; @echo $(filter my_var,$(.VARIABLES))
### run: make
### stdout
my_var

### case: exported variables reach recipes expanded
### file: Makefile
export EXP = $(X)
X = val
NOEXP = no
all: ; @printenv EXP; printenv NOEXP || echo none
### run: make
### stdout
val
none

### case: environment values reach recipes unexpanded
### file: Makefile
all: ; @printenv EV
### env: EV=$(HOME)
### run: make
### stdout
$(HOME)

### case: recipes see the next nesting level whatever the makefile says
### file: Makefile
MAKELEVEL = 9
export MAKELEVEL
all: ; @echo $$MAKELEVEL
### run: make
### stdout
1

### case: a name that is no shell name is exported only on request
### file: Makefile
.EXPORT_ALL_VARIABLES:
a-b = 1
ab = 2
all: ; @printenv ab a-b
### run: make
### stdout
2
### stderr ignore
### status: 2

### case: explicit export of a name that is no shell name
### file: Makefile
export a-b = 1
all: ; @printenv a-b
### run: make
### stdout
1

### case: the environment does not choose the shell but recipes still see it
### file: Makefile
all: ; @echo $$SHELL; echo $(SHELL)
### env: SHELL=/no/such/shell
### run: make
### stdout
/no/such/shell
/bin/sh

### case: warning for undefined variables
### file: Makefile
x := $(undef)
all: ; @echo x$(nope)
### run: make --warn-undefined-variables
### stdout
x
### stderr
Makefile:1: warning: undefined variable `undef'
Makefile:2: warning: undefined variable `nope'

### case: database dump of variables
### file: Makefile
FOO = $(BAR) x
all: ; @:
### run: make -p
### stdout contains
# Variables

# makefile (from `Makefile', line 1)
FOO = $(BAR) x
# Pattern-specific Variable Values

# No pattern-specific variable values.

### case: dump doubles dollars of simple values
### file: Makefile
S := a$$b
all: ; @:
### run: make -p
### stdout contains
# makefile (from `Makefile', line 1)
S := a$$b

### case: dump of a value of blanks only
### file: Makefile
B := $(empty)   
all: ; @:
### run: make -p
### stdout contains
# makefile (from `Makefile', line 1)
B := $(subst ,,   )

### case: dump of a multi-line definition
### file: Makefile
define M
one
two
endef
all: ; @:
### run: make -p
### stdout contains
# makefile (from `Makefile', line 1)
define M
one
two
endef

### case: dump of a command-line origin
### file: Makefile
all: ; @:
### run: make -p x=1
### stdout contains
# command line
x = 1

### case: override beats the environment under -e
### file: Makefile
override FOO = file
BAR = file
all: ; @echo $(FOO) $(BAR)
### env: FOO=env
### env: BAR=env
### run: make -e
### stdout
file env

### case: undefine removes a definition
### file: Makefile
x = 1
undefine x
all: ; @echo '[$(x)]' $(origin x)
### run: make
### stdout
[] undefined

### case: origins as the origin function reports them
### file: Makefile
f = 1
override o = 1
all: ; @echo $(origin f) $(origin o) $(origin c) $(origin EV) $(origin CC) $(origin @)
### env: EV=1
### run: make c=1
### stdout
file override command line environment default automatic

### case: an ignored assignment under -e promotes the imported origin
### file: Makefile
EV = file
all: ; @echo $(EV) $(origin EV)
### env: EV=1
### run: make -e
### stdout
1 environment override

### case: directory and file parts of automatic variables
### file: sub/x.c mtime=-10
### file: y.c mtime=-10
### file: Makefile
all: sub/x.o y.o
sub/x.o y.o: %.o: %.c ; @echo '$(@D) $(@F) $(<D) $(<F) $(*D) $(*F)'
### run: make
### stdout
sub x.o sub x.c sub x
. y.o . y.c . y

### case: version and the makefiles variable
### file: Makefile
all: ; @echo '[$(MAKEFILES)]' $(origin MAKEFILES) $(if $(MAKE_VERSION),yes,no)
### run: make
### stdout
[] default yes

### case: a makefiles list from the environment is exported again
### file: Makefile
all: ; @printenv MAKEFILES
### file: inc.mk
### env: MAKEFILES=inc.mk
### run: make
### stdout
inc.mk
