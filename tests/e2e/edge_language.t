# Edge cases of the makefile language: variables, expansion, reading, functions.
### case: a dollar before a blank names the variable called blank; a dollar at the end yields nothing
### file: Makefile
sp := $(subst x, ,x)
$(sp) = blank
x = $ 
$(info [$(x)] [a$$b] [$ ])
y := end$
$(info [$(y)])
all: ; @:
### run: make
### stdout
[blank] [a$b] [blank]
[end]
### case: a brace opened with a parenthesis belongs to the name
### file: Makefile
a} = odd
a = plain
$(info [$(a})] [${a}] [$(a)])
all: ; @:
### run: make
### stdout
[odd] [plain] [plain]
### case: substitution references on undefined and empty values
### file: Makefile
e =
v = a.c b.h
$(info [$(undef:.c=.o)] [$(e:.c=.o)] [$(v:.c=.o)] [$(v:%.c=%.o)] [$(v:b%=x%)])
all: ; @:
### run: make
### stdout
[] [] [a.o b.h] [a.o b.h] [a.c x.h]
### case: target-specific append without an outer value has no leading blank
### file: Makefile
X = a
t1: X += b
t2: Y += b
all: t1 t2
t1 t2: ; @echo '$@ [$(X)] [$(Y)]'
### run: make
### stdout
t1 [a b] []
t2 [a] [b]
### case: appending to an undefined and to an empty variable
### file: Makefile
A += bar
B =
B += bar
C := x$$
C += $$y
$(info [$(A)] $(flavor A) [$(B)] [$(value C)] $(flavor C))
all: ; @:
### run: make
### stdout
[bar] recursive [ bar] [x$ $y] simple
### case: an exclamation mark before the equals sign runs the shell, a second one is part of the name
### file: Makefile
x!=echo y
x!!=echo z
$(info [$(x)] [$(x!)] $(origin x))
all: ; @:
### run: make
### stdout
[y] [z] file
### case: a computed name on the left of an assignment
### file: Makefile
b = c
a$(b) = 1
$(info [$(ac)])
all: ; @:
### run: make
### stdout
[1]
### case: an empty recipe prefix restores the tab
### file: Makefile
.RECIPEPREFIX = >
a:
>@echo a
.RECIPEPREFIX =
b:
	@echo b
### run: make a b
### stdout
a
b
### case: pattern values need a non-empty stem
### file: Makefile
%.o: V = dot
a%: W = a
goals: .o ab a
.o ab a: ; @echo '$@ [$(V)] [$(W)]'
### run: make
### stdout
.o [] []
ab [] [a]
a [] []
### case: a variable named like no shell name is not exported by .EXPORT_ALL_VARIABLES
### file: Makefile
.EXPORT_ALL_VARIABLES:
1x = one
ok = two
all: ; @env | grep -e '^1x=' -e '^ok=' | sort
### run: make
### stdout
ok=two
### case: conditional assignment inside a target's scope keeps the target's value
### file: Makefile
t: X = own
t: X ?= other
t: ; @echo '[$(X)]'
### run: make
### stdout
[own]
### case: a variable holding a rule with a recipe, alone on a line
### file: Makefile
r = a: b; @echo made $$@ from $$^
$(r)
b: ; @echo b
### run: make
### stdout
b
made a from b
### case: a target-specific value keeps the semicolon
### file: Makefile
foo: CFLAGS = -O ; x
foo: ; @echo '[$(CFLAGS)]'
### run: make
### stdout
[-O ; x]
### case: exporting an undefined name creates it empty
### file: Makefile
export FOO
$(info [$(FOO)] $(origin FOO) $(flavor FOO))
all: ; @env | grep '^FOO='
### run: make
### stdout
[] file simple
FOO=
### case: a line holding only a carriage return is an empty line
### file: Makefile
a: b\r
\r
	@echo recipe of a\r
b: ; @echo b\r
### run: sed 's/\\r$/\r/' Makefile > M && make -f M
### stdout
b
recipe of a
### case: first targets named after listed suffixes do not become the default goal
### file: Makefile
.SUFFIXES: x .y
x: ; @echo x
x.y: ; @echo x.y
real: ; @echo real
### run: make
### stdout
real
### case: ifeq trims blanks next to the comma only
### file: Makefile
ifeq (a, b)
$(info 1 wrong)
endif
ifeq (a ,a)
$(info 2 ok)
endif
ifeq ( a,a)
$(info 3 wrong)
else
$(info 3 ok)
endif
ifeq ( a,$(subst x, ,x)a)
$(info 4 ok)
endif
ifeq "a" 'a'
$(info 5 ok)
endif
E =
ifdef E
$(info 6 wrong)
else
$(info 6 ok)
endif
all: ; @:
### run: make
### stdout
2 ok
3 ok
4 ok
5 ok
6 ok
### case: broken conditional syntax inside a skipped region is no error
### file: Makefile
ifeq (a,b)
ifeq (x
endif
ifdef
endif
else
$(info taken)
endif
all: ; @:
### run: make
### stdout
taken
### case: define bodies: nesting, two lines, appending, a prefixed endef
### file: Makefile
define two
one
two
endef
define outer
define inner
x
endef
endef
X = start
define X +=
more
endef
define withtab
a
	endef
b
endef
$(info [$(two)])
$(info [$(outer)])
$(info [$(X)])
$(info [$(withtab)])
all: ; @:
### run: make
### stdout
[one
two]
[define inner
x
endef]
[start more]
[a
	endef
b]
### case: .DEFAULT with neither prerequisites nor recipe removes the default recipe
### file: Makefile
.DEFAULT: ; @echo default for $@
.DEFAULT:
all: missing
### run: make
### stderr
make: *** No rule to make target `missing', needed by `all'.  Stop.
### status: 2
### case: .SUFFIXES with a prerequisite adds to the list
### file: Makefile
.SUFFIXES:
.SUFFIXES: .x .y
.x.y: ; @echo $< to $@
### file: a.x
### run: make a.y
### stdout
a.x to a.y
### case: escaped blanks in names
### file: Makefile
all: a\ b c
	@echo '[$<] [$(lastword $^)]'
a\ b c: ; @:
### run: make
### stdout
[a b] [c]
### case: archive member lists are split into members
### file: Makefile
# Automatic variables name the members of archive prerequisites.
all: lib.a(x.o y.o) other.a( z.o )
	@echo '$^'
lib.a(%) other.a(%): ; @:
### run: make -n
### stdout
:
:
:
echo 'x.o y.o z.o'
### case: an unmatched wildcard in a prerequisite is kept as written
### file: Makefile
all: *.nomatch ; @echo '[$^]'
*.nomatch: ; @:
### run: make
### stdout
[*.nomatch]
### case: call of built-in names and control function edge values
### file: Makefile
$(info [$(call if,,then,else)] [$(call strip, a )] [$(if   ,yes,no)] [$(if $(empty),yes)])
$(info [$(or ,,x,y)] [$(and a,,b)] [$(and a,b)] [$(foreach v,,x)] [$(foreach v,a b c,<$(v)>)])
$(info $(origin PATH) $(flavor undefined-name) $(origin undefined-name))
all: ; @:
### run: make
### stdout
[else] [a] [no] []
[x] [] [b] [] [<a> <b> <c>]
environment undefined undefined
### case: text function edge values
### file: Makefile
$(info [$(subst ab,x,cabab ab)] [$(subst ,x,abc)] [$(patsubst %.c,,a.c b.c c.h)] [$(patsubst a,b,a ab a)])
$(info [$(sort c a b a)] [$(sort )] [$(wordlist 2,3,a  b   c d)] [$(wordlist 3,2,a b c)])
$(info [$(notdir src/a.c b.c dir/)] [$(suffix src/a.c b dir.x/c)] [$(basename src/a.c dir.x/c)] [$(dir src/a.c b.c)])
$(info [$(join a b c,1 2)] [$(join a,1 2 3)] [$(abspath /a/./b/../c)] [$(abspath /..)] [$(abspath //x//y/)])
$(info [$(filter a b,a x b a y b)] [$(filter-out a b,a x b a y b)] [$(filter %.o,.o o)] [$(patsubst a%a,x,a aa aba)])
all: ; @:
### run: make
### stdout
[cxx x] [abcx] [c.h] [b ab b]
[a b c] [] [b   c] []
[a.c b.c ] [.c] [src/a dir.x/c] [src/ ./]
[a1 b2 c] [a1 2 3] [/a/c] [/] [/x/y]
[a b a b] [x y] [.o] [a x x]
### case: shell output line ends
### file: Makefile
$(info [$(shell printf 'a\r\nb\r\n')] [$(shell printf 'a  ')] [$(shell true)] [$(shell )] [$(shell printf 'a\n\nb\n\n\n')])
all: ; @:
### run: make
### stdout
[a b] [a  ] [] [] [a  b]
### case: names spelled like modifiers, escaped equals signs and semicolons from variables
### file: Makefile
export = 1
override = 2
private := 3
$(info [$(export)] [$(override)] [$(private)])
all: d b\=c;@echo '[$^]'
d $(subst x,=,bxc): ; @:
s: export SV = sv
s: override OV = ov
s: ; @echo "[$$SV] [$(OV)]"
nr = ; @echo semicolon from var
u: $(nr)
### run: make all s u OV=cmd
### stdout
[1] [2] [3]
[d b=c]
[sv] [ov]
semicolon from var
### case: a modifier alone is no assignment
### file: Makefile
override
### run: make
### stderr
Makefile:1: *** missing separator.  Stop.
### status: 2
### case: a prerequisite text ending in two backslashes before a blank
### file: Makefile
all: a\\ b ; @echo '[$<] [$(lastword $^)]'
a\\ b: ; @:
### run: make
### stdout
[a\] [b]
### case: conditions and numbered arguments at the edges
### file: Makefile
sp := $(subst x, ,x)
$(info [$(if $(sp),yes,no)] [$(or $(sp),x)] [$(and x,$(sp))])
$(call info,a,b)
f = <$(1)>
$(info [$(call word,2,a b)] [$(call  f ,x)] [$(foreach  v ,a,$(v))] [$(foreach v ,a,$(v ))])
g = $(0):$(1):$(2):$(3)
h = $(call g,x)
$(info [$(call h,1,2,3)] [$(call f)])
all: ; @:
### run: make
### stdout
[yes] [ ] [ ]
a, b
[b] [<x>] [] [a]
[g:x::] [<>]
### case: substitution references without a percent in the replacement
### file: Makefile
v = a.c b.c.c ab
$(info [$(v:a%=x)] [$(v:%=%)] [$(v:.c=.o)] [$(v:b%c=[%])])
w = $$(y)
y = no
$(info [$(w)])
all: ; @:
### run: make
### stdout
[x b.c.c x] [a.c b.c.c ab] [a.o b.c.o ab] [a.c [.c.] ab]
[$(y)]
### case: an empty target append still adds its blank
### file: Makefile
X = a
t: X +=
t: Y +=
t: ; @echo '[$(X)] [$(Y)]'
### run: make
### stdout
[a ] []
### case: include finds a name in a later include directory
### file: Makefile
include sub.mk
all: ; @echo '[$(MAKEFILE_LIST)]'
### dir: d1
### file: d2/sub.mk
### run: make -I d1 -I d2
### stdout
[ Makefile d2/sub.mk]
### case: the hashed word path of filter keeps duplicates together
### file: Makefile
$(info [$(filter a b,a x a b y)] [$(filter-out a b,a x a b y)] [$(filter a b %.c,b.c a c.c a)])
all: ; @:
### run: make
### stdout
[a a b] [x y] [b.c a c.c a]
### case: file-name functions on roots, bare dots and empty parts
### file: Makefile
define nl
 

endef
t := b$(nl)a c
$(info [$(words $(t))] [$(strip $(t))] [$(firstword $(t))])
$(info [$(wordlist 1,1000000000,a b)] [$(word 3,a b)])
$(info [$(dir / a/b/ .)] [$(notdir / a/)] [$(basename a.b/c x.y.z)] [$(suffix .c a.b/c x.y.z)])
$(info [$(abspath )] [$(realpath /nonexistent /)] [$(addprefix ,a)] [$(addsuffix x,a  b)])
$(info [$(join a  b,1)] [$(join ,1 2)] [$(abspath /a/../../b)])
all: ; @:
### run: make
### stdout
[3] [b a c] [b]
[a b] []
[/ a/b/ ./] [ ] [a.b/c x.y] [.c .z]
[] [/] [a] [ax bx]
[a1 b] [1 2] [/b]
### case: emptying .DEFAULT_GOAL lets the next rule choose again
### file: Makefile
a: ; @echo a
.DEFAULT_GOAL :=
b: ; @echo b
c: ; @echo c
### run: make
### stdout
b
### case: a line that expands to nothing ends the pending rule
### file: Makefile
all:
$(eval x = 1)
	@echo after eval $(x)
### run: make
### stderr
Makefile:3: *** recipe commences before first target.  Stop.
### status: 2
### case: a global private value is hidden from every target; a private pattern value from prerequisites
### file: Makefile
private G = g
$(info [$(G)])
%.x: private P = p
all: a.x
a.x: b
	@echo "$@ [$(G)] [$(P)]"
b:
	@echo "$@ [$(G)] [$(P)]"
### run: make
### stdout
[g]
b [] []
a.x [] [p]
### case: a directory named as a makefile is a read error
### dir: dd
### run: make -f dd
### stderr
make: *** dd: Is a directory.  Stop.
### status: 2
