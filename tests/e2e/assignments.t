# The "!=", "::=" and ":::=" assignments, alone, with modifiers, for targets
# and patterns, in define, under "+=", on the command line and in the dump.
### case: each operator's value, flavour and origin
### file: Makefile
y = early
r = $(y)
s := $(y)
S ::= $(y)
e :::= $(y) $$HOME
h != echo '$$(y)' && echo two
y = late
$(info r=[$(r)] $(flavor r))
$(info s=[$(s)] $(flavor s))
$(info S=[$(S)] [$(value S)] $(flavor S) $(origin S))
$(info e=[$(e)] [$(value e)] $(flavor e) $(origin e))
$(info h=[$(h)] [$(value h)] $(flavor h) $(origin h))
all: ; @:
### run: make
### stdout
r=[late] recursive
s=[early] simple
S=[early] [early] simple file
e=[early $HOME] [early $$HOME] recursive file
h=[late two] [$(y) two] recursive file

### case: the shell assignment drops one trailing newline and turns the others into blanks
### file: Makefile
a != printf 'a\n\nb\n\n'
b != printf 'x  '
c != printf ''
d != echo out; echo err >&2; exit 3
$(info [$(a)] [$(b)] [$(c)] [$(d)])
all: ; @:
### run: make
### stdout
[a  b ] [x  ] [] [out]
### stderr
err

### case: a blank before the operator, and names spelled like operators
### file: Makefile
x != echo one
x2!=echo two
x3 ::=three
x4:::=four
x5 :::=
$(info [$(x)] [$(x2)] [$(x3)] [$(x4)] [$(x5)] $(flavor x5))
all: ; @:
### run: make
### stdout
[one] [two] [three] [four] [] recursive

### case: double-colon rules and colons in prerequisites are not assignments
### file: Makefile
all:: a
all:: ; @echo two
a: ; @echo a
### run: make
### stdout
a
two

### case: appending onto each flavour
### file: Makefile
y = 1
r = a
r += $(y)
s := a
s += $(y)
S ::= a
S += $(y)
e :::= a
e += $(y)$$
h != echo a
h += $(y)
y = 2
$(info [$(r)] [$(s)] [$(S)] [$(e)] [$(h)])
$(info [$(value e)] $(flavor e) [$(value h)] $(flavor h))
e = plain $(y)
e += $(y)
y = 3
$(info [$(e)] $(flavor e))
all: ; @:
### run: make
### stdout
[a 2] [a 1] [a 1] [a 1$] [a 2]
[a 1$$] recursive [a $(y)] recursive
[plain 3 3] recursive

### case: override, export and private
### file: Makefile
override o != echo over
export x :::= exp$$
export override E ::= both
all: private p ::= priv
all: private q != echo pq
all: export override Z :::= z$$
all: dep ; @echo "$(o) [$$x] [$(p)] [$$E] [$(q)] [$$Z]"
dep: ; @echo "dep [$(p)] [$(q)] [$$Z]"
### run: make o=cmd E=cmd Z=cmd
### stdout
dep [] [] [z$]
over [exp$] [priv] [both] [pq] [z$]

### case: target-specific values are worked out once, when read
### file: Makefile
y = 1
all: a.o b
a.o b: ; @echo $@: [$(s)] [$(e)] [$(h)]
b: s ::= $(y)
b: e :::= $(y)$$
b: e += $(y)
b: h != echo $(y)
%.o: s ::= p$(y)
%.o: e :::= p$(y)$$
%.o: h != echo p$(y); echo ran >&2
y = 2
### run: make
### stdout
a.o: [p1] [p1$] [p1]
b: [1] [1$ 1] [1]
### stderr
ran

### case: a pattern-specific shell assignment runs once for all matching targets
### file: Makefile
all: a.o b.o c.o ; @:
%.o: h != echo p; echo ran >&2
%.o: ; @echo $@ $(h)
### run: make
### stdout
a.o p
b.o p
c.o p
### stderr
ran

### case: define with each operator
### file: Makefile
y = 1
d5 = base
d6 = yes
define d1 :=
$(y)
endef
define d2 ::=
a$(y)
endef
define d3 :::=
$(y)$$
endef
define d4 !=
echo $(y);
echo two
endef
define d5 +=
more
endef
define d6 ?=
no
endef
define d7 =
$(y)
endef
override define d8 :::=
$(y)
endef
y = 2
$(info [$(d1)] [$(d2)] [$(d3)] [$(d4)] [$(d5)] [$(d6)] [$(d7)] [$(d8)])
$(info $(flavor d1) $(flavor d2) $(flavor d3) $(flavor d4) $(origin d8))
all: ; @:
### run: make d8=cmd
### stdout
[1] [a1] [1$] [1 two] [base more] [yes] [2] [1]
simple simple recursive recursive override

### case: text after the operator of a define line
### file: Makefile
define d :::= junk
x
endef
$(info [$(d)])
all: ; @:
### run: make
### stdout
[x]
### stderr
Makefile:1: extraneous text after `define' directive

### case: on the command line, and passed on to a sub-make
### file: Makefile
$(info [$(x)] [$(h)] $(origin x) $(flavor x) $(origin h))
all: ; @$(MAKE) -s -f sub.mk
### file: sub.mk
$(info sub [$(x)] [$(h)] $(origin x))
all: ; @:
### run: make -s 'x:::=$$a' 'h!=echo hi'
### stdout
[$a] [hi] command line recursive command line
sub [$a] [hi] command line

### case: a command-line assignment runs the default shell, whatever the environment says
### file: Makefile
all: ; @echo [$(h)] [$(k)] $(SHELL)
### run: env -u SHELL make 'h!=echo $$0' 'k:=$(shell echo $$0)'; SHELL=/bin/false make 'h!=echo $$0'
### stdout
[/bin/sh] [/bin/sh] /bin/sh
[/bin/sh] [] /bin/sh

### case: the dump shows each kind with its operator
### file: Makefile
e :::= x$$
s ::= y
h != echo z
t: T :::= q$$
%.o: P != echo w
t: ; @:
### run: make -p t | grep -E '^(# )?[eshPT] :?= ' | sort
### stdout
# P = w
# T = q$$
e = x$$
h = z
s := y

### case: many appends to one variable, with precedence and expansion in between
### file: Makefile
X = a
X += b
Y := $(X)
X += c
$(foreach i,$(shell seq 1 300),$(eval L += w$i))
L2 := $(L)
L += end
S := s
S += $(eval S := changed)x
C += more
override O += over
E += f
F += g
all: ; @echo '$(X)|$(Y)|$(words $(L2)) $(lastword $(L2)) $(words $(L))|$(S)|$(C)|$(O)|$(E)|$(F)'
### env: E=e
### env: F=h
### run: make C=cmd O=cmd && make -e C=cmd O=cmd
### stdout
a b c|a b|300 w300 301|changed x|cmd|cmd over|e f|h g
a b c|a b|300 w300 301|changed x|cmd|cmd over|e|h
