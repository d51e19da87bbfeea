# Built-in functions: dispatch, argument splitting, control and text functions.
### case: arguments keep their blanks and a single-argument function keeps its commas
### file: Makefile
$(info [$(subst a, b,abc)])
$(info a,b)
$(info )
$(info   x  )
all: ; @:
### run: make
### stdout
[ bbc]
a,b

x  
### case: a name without a blank after it is a variable reference
### file: Makefile
info = variable
$(info $(info))
all: ; @:
### run: make
### stdout
variable
### case: commas split only outside nested pairs of the call's own kind
### file: Makefile
x = X
$(info $(if c,$(subst a,b,aa),y))
$(info $(if c,${x},z))
$(info [$(if ,${x,y},z)])
$(info $(if c,(a,b),z))
all: ; @:
### run: make
### stdout
bb
X
[y},z]
(a,b)
### case: the braced form is a call too
### file: Makefile
$(info ${subst a,b,abc} ${words 1 2 3})
all: ; @:
### run: make
### stdout
bbc 3
### case: too few arguments is fatal
### file: Makefile
x := $(subst a,b)
all: ; @:
### run: make
### stderr
Makefile:1: *** insufficient number of arguments (2) to function `subst'.  Stop.
### status: 2
### case: a missing close parenthesis is fatal
### file: Makefile
x := $(subst a,b,c
all: ; @:
### run: make
### stderr
Makefile:1: *** unterminated call to function `subst': missing `)'.  Stop.
### status: 2
### case: info warning and error
### file: Makefile
$(info one, two)
$(warning careful,  now)
all: ; @echo built
### run: make
### stdout
one, two
built
### stderr
Makefile:2: careful,  now
### case: error ends the run with status 2 at its line
### file: Makefile
$(info before)

$(error stop here)
$(info after)
all: ; @echo built
### run: make
### stdout
before
### stderr
Makefile:3: *** stop here.  Stop.
### status: 2
### case: error inside a recipe is reported at the recipe's location
### file: Makefile
all:
	@echo start
	$(error in recipe)
### run: make
### stderr
Makefile:2: *** in recipe.  Stop.
### status: 2
### case: if or and
### file: Makefile
empty :=
$(info [$(if $(empty),yes)])
$(info [$(if   ,yes,no)])
$(info [$(if  x ,yes,no)])
$(info [$(or ,,x,y)])
$(info [$(or ,$(empty),)])
$(info [$(and a,,b)])
$(info [$(and a,b)])
$(info [$(and a, ,b)])
all: ; @:
### run: make
### stdout
[]
[no]
[yes]
[x]
[]
[]
[b]
[]
### case: if expands only the branch it takes
### file: Makefile
$(if x,$(info then),$(info else))
$(if ,$(info then),$(info else))
x := $(or a,$(info never))$(and ,$(info never))
all: ; @:
### run: make
### stdout
then
else
### case: foreach
### file: Makefile
v = outer
$(info [$(foreach v,a b c,<$(v)>)])
$(info [$(foreach v,,x)])
$(info [$(foreach v,  a   b  ,$v$v)])
$(info $(v))
list = 1 2
$(info $(foreach i,$(list),$(foreach j,x y,$i$j)))
all: ; @:
### run: make
### stdout
[<a> <b> <c>]
[]
[aa bb]
outer
1x 1y 2x 2y
### case: call with numbered arguments, hiding and recursion
### file: Makefile
f = $(1)-$(2)
g = $(call f,a)
$(info [$(call f,x,y)])
$(info [$(call g,x,y)])
$(info [$(call  f ,p,q)])
$(info [$(call f)])
$(info [$(call undefined-name,a)])
rev = $(if $(1),$(call rev,$(wordlist 2,$(words $(1)),$(1))) $(firstword $(1)))
$(info [$(strip $(call rev,a b c d))])
name = $(0)
$(info [$(call name)])
all: ; @:
### run: make
### stdout
[x-y]
[a-]
[p-q]
[-]
[]
[d c b a]
[name]
### case: call of a built-in function
### file: Makefile
$(info [$(call if,,then,else)])
$(info [$(call strip, a )])
$(info [$(call subst,a,b,aaa)])
all: ; @:
### run: make
### stdout
[else]
[a]
[bbb]
### case: eval defines rules and variables at once
### file: Makefile
all: one two
define rule
$(1): ; @echo making $(1) $$(V)
endef
$(eval V = vee)
$(foreach t,one two,$(eval $(call rule,$(t))))
$(info V=$(V))
### run: make
### stdout
V=vee
making one vee
making two vee
### case: value origin flavor
### file: Makefile
r = $(s)
s := simple
override o = 1
$(info [$(value r)] [$(value nothere)])
$(info $(flavor r) $(flavor s) $(flavor nothere))
$(info $(origin r)|$(origin nothere)|$(origin PATH)|$(origin CC)|$(origin o)|$(origin C)|$(origin @))
all: ; @:
### run: make C=1
### stdout
[$(s)] []
recursive simple undefined
file|undefined|environment|default|override|command line|undefined
### case: subst patsubst strip findstring
### file: Makefile
$(info [$(subst ab,x,cabab ab)] [$(subst ,x,abc)])
$(info [$(patsubst %.c,%.o,a.c b.h)] [$(patsubst %.c,,a.c b.c c.h)] [$(patsubst a,b,a ab a)])
define nl


endef
tab := $(subst x,,x	x)
$(info [$(strip   a$(tab)b$(nl)  c  )])
$(info [$(findstring b,abc)] [$(findstring z,abc)] [$(findstring ,abc)])
all: ; @:
### run: make
### stdout
[cxx x] [abcx]
[a.o b.h] [c.h] [b ab b]
[a b c]
[b] [] []
### case: filter and filter-out
### file: Makefile
$(info [$(filter %.c %.h,a.c b.o c.h)] [$(filter-out %.c %.h,a.c b.o c.h)])
$(info [$(filter a b,a c b a d)] [$(filter-out a b,a c b a d)])
$(info [$(filter a b c,a b a x y)] [$(filter-out a b c,a b a x y z)])
$(info [$(filter 50\%,50% 5)])
all: ; @:
### run: make
### stdout
[a.c c.h] [b.o]
[a b a] [c d]
[a b a] [x y z]
[50%]
### case: sort word wordlist words firstword lastword
### file: Makefile
$(info [$(sort c a b a)] [$(sort )])
$(info [$(word 2,a b c)] [$(word 4,a b c)] [$(word  1 ,x)])
$(info [$(wordlist 2,3,a  b   c d)] [$(wordlist 3,2,a b c)] [$(wordlist 2,9,a b c)] [$(wordlist 5,6,a b)])
$(info [$(words )] [$(words a  b	c)])
$(info [$(firstword  a b)] [$(lastword a b )] [$(firstword )] [$(lastword )])
all: ; @:
### run: make
### stdout
[a b c] []
[b] [] [x]
[b   c] [] [b c] []
[0] [3]
[a] [b] [] []
### case: word 0 is fatal
### file: Makefile
x := $(word 0,a b)
all: ; @:
### run: make
### stderr
Makefile:1: *** first argument to `word' function must be greater than 0.  Stop.
### status: 2
### case: a non-numeric word index is fatal
### file: Makefile
x := $(word -1,a b)
all: ; @:
### run: make
### stderr
Makefile:1: *** non-numeric first argument to `word' function: '-1'.  Stop.
### status: 2
### case: wordlist checks both numbers
### file: Makefile
x := $(wordlist 1,z,a b)
all: ; @:
### run: make
### stderr
Makefile:1: *** non-numeric second argument to `wordlist' function: 'z'.  Stop.
### status: 2
### case: wordlist from 0 is fatal
### file: Makefile
x := $(wordlist 0,2,a b)
all: ; @:
### run: make
### stderr
Makefile:1: *** invalid first argument to `wordlist' function: `0'.  Stop.
### status: 2
### case: file-name functions
### file: Makefile
$(info [$(dir src/a.c b.c)] [$(notdir src/a.c b.c dir/)] [$(suffix src/a.c b dir.x/c)])
$(info [$(basename src/a.c dir.x/c .rc)] [$(join a b c,1 2)] [$(join x,1 2 3)])
$(info [$(addprefix p/,a b)] [$(addsuffix .o,a  b)] [$(addprefix x ,a)])
$(info [$(abspath /a/./b/../c)] [$(abspath /..)] [$(abspath //x//y/)] [$(abspath )])
all: ; @:
### run: make
### stdout
[src/ ./] [a.c b.c ] [.c]
[src/a dir.x/c ] [a1 b2 c] [x1 2 3]
[p/a p/b] [a.o b.o] [x a]
[/a/c] [/] [/x/y] []
### case: abspath and realpath are relative to the starting directory
### file: sub/f.txt
hello
### file: Makefile
$(info [$(abspath ../x) ] [$(abspath sub/./f.txt)])
$(info [$(realpath sub/f.txt missing sub/../sub)])
all: ; @:
### run: make
### stdout
[{{*}}/x ] [{{TMP}}/sub/f.txt]
[{{*}}/sub/f.txt {{*}}/sub]
### case: wildcard
### file: a.c
### file: b.c
### file: d.h
### file: Makefile
$(info [$(sort $(wildcard *.c))] [$(wildcard *.nothing)] [$(wildcard ./d.h)] [$(wildcard d.h x.y)])
all: ; @:
### run: make
### stdout
[a.c b.c] [] [./d.h] [d.h]
