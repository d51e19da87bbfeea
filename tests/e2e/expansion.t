# References: the forms of a reference, computed names, substitution
# references and the errors of expansion.
### case: dollar forms
### file: Makefile
x = X
ab = AB
a}b = BRACE
all: ; @echo '$$ $x$x $(ab) ${ab} $(a}b)' end$
### run: make
### stdout
$ XX AB AB BRACE end

### case: computed names
### file: Makefile
x = foo
foo_y = computed
sel = x
all: ; @echo $($(x)_y) ${$(x)_y} $($($(sel))_y)
### run: make
### stdout
computed computed computed

### case: substitution references
### file: Makefile
v = a.c b.h c.c
from = .c
all: ; @echo '$(v:.c=.o)|$(v:%.c=%.o)|$(v:%.c=)|$(v:$(from)=.d)|$(none:a=b)|'
### run: make
### stdout
a.o b.h c.o|a.o b.h c.o|b.h|a.d b.h c.d||

### case: a colon without an equals sign is part of the name
### file: Makefile
all: ; @echo '[$(v:b)]'
### run: make
### stdout
[]

### case: function calls inside references
### file: Makefile
v = a.c b.c
all: ; @echo $(patsubst %.c,%.o,$(v)) $(words $(v))
### run: make
### stdout
a.o b.o 2

### case: self reference is reported where the variable was defined
### file: Makefile
Y = $(X)

X = $(Y)
all: ; @echo $(X)
### run: make
### stderr
Makefile:3: *** Recursive variable `X' references itself (eventually).  Stop.
### status: 2

### case: unterminated reference
### file: Makefile
all: ; @echo $(foo
### run: make
### stderr
Makefile:1: *** unterminated variable reference.  Stop.
### status: 2

### case: simple values are expanded once
### file: Makefile
d = $$
s := $(d)(x)
x = no
all: ; @echo '$(s)'
### run: make
### stdout
$(x)

### case: a loop variable does not outlive the loop
### file: Makefile
v = outer
r := $(foreach v,a b,<$(v)>)
all: ; @echo '$(r) $(v)'
### run: make
### stdout
<a> <b> outer

### case: a function may call itself through call
### file: Makefile
rev = $(if $(1),$(call rev,$(wordlist 2,99,$(1))) $(firstword $(1)))
all: ; @echo $(strip $(call rev,a b c))
### run: make
### stdout
c b a

### case: appending a reference to itself is a self reference
### file: Makefile
X = a
X += $(X)
all: ; @echo $(X)
### run: make
### stderr
Makefile:2: *** Recursive variable `X' references itself (eventually).  Stop.
### status: 2

### case: environment values are expanded when referenced in the makefile
### file: Makefile
inner = expanded
all: ; @echo '$(EV)'
### env: EV=$(inner)
### run: make
### stdout
expanded
