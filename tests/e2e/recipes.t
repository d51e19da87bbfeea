# Running recipes: echoing, silence, -n/-t/-q, automatic variables, how a
# line reaches the shell.
### case: lines are echoed before they run, @ lines are not
### file: Makefile
all:
	echo one
	@echo two
	@-+echo three
### run: make
### stdout
echo one
one
two
three
### case: -s and .SILENT silence every line
### file: Makefile
all: quiet
	echo loud
.SILENT: quiet
quiet:
	echo hush
### run: make -s; make
### stdout
hush
loud
hush
echo loud
loud
### case: -n prints the lines, @ ones included, without running them
### file: Makefile
all:
	@echo visible > made
	-touch other
### run: make -n; ls
### stdout
echo visible > made
touch other
Makefile
### case: + and $(MAKE) lines run even under -n, -t and -q
### file: Makefile
all:
	+@echo plus ran
	@echo $(MAKE) | sed 's|.*/||'
	@echo plain
### run: make -n; echo ---; make -q; echo "q status $?"; make -t; echo ---; ls
### stdout
echo plus ran
plus ran
echo make | sed 's|.*/||'
make
echo plain
---
plus ran
make
q status 1
plus ran
make
touch all
---
Makefile
all
### stderr
### status: 0
### case: -t touches instead of running, once per target
### file: Makefile
EMPTY =
out: in
	echo built > out
other:
	+$(EMPTY)
	echo not run
### file: in
### run: make -t; cat out; echo "[size $(wc -c < out)]"; make -t other
### stdout
touch out
[size 0]
touch other
### case: -q reports out of date without running anything
### file: Makefile
out: in
	@echo ran > ran
### file: out mtime=-10
### file: in
### run: make -q; echo "status $?"; ls
### stdout
status 1
Makefile
in
out
### case: automatic variables
### file: Makefile
.SUFFIXES: .o .c
t: b a b | c b
	@echo '@=$@ <=$< ^=$^ +=$+ |=$| *=$*'
a b c:
	@:
foo.c:
	@echo '*=$* @=$@'
### run: make; make foo.c
### stdout
@=t <=b ^=b a +=b a b |=c *=
*=foo @=foo.c
### case: $? names only the changed prerequisites
### file: Makefile
t: old new
	@echo '$?'
### file: t mtime=-5
### file: old mtime=-10
### file: new
### run: make; make -B
### stdout
new
old new
### case: pattern rule stem and first prerequisite
### file: Makefile
%.out: %.in
	@echo '$* from $< to $@'
### file: x.in
### run: make x.out
### stdout
x from x.in to x.out
### case: a variable of two lines runs as two commands
### file: Makefile
define two
echo first
echo second
endef
all:
	$(two)
### run: make
### stdout
echo first
first
echo second
second
### case: a line that expands to nothing runs nothing and the target counts as made
### file: Makefile
EMPTY =
all: sub
	@echo done
sub:
	$(EMPTY)
	@
### run: make
### stdout
done
### case: the null command is echoed but not run
### file: Makefile
all:
	:
### run: make
### stdout
:
### case: backslash-newline inside a recipe line
### file: Makefile
all:
	@echo a \
	  b
	@echo 'c \
	d'
	@echo $(subst x,y,\
	  xx)
### run: make
### stdout
a b
c \
d
yy
### case: a command that is not found
### file: Makefile
all:
	no-such-command-here arg
### run: make
### stdout
no-such-command-here arg
### stderr
make: no-such-command-here: Command not found
make: *** [all] Error 127
### status: 2
### case: SHELL and .SHELLFLAGS choose how lines run
### file: Makefile
SHELL = /bin/sh
.SHELLFLAGS = -e -c
all:
	@false; echo not reached
### file: other.mk
SHELL = ./myshell
all:
	@hello world
### file: myshell mode=755
#!/bin/sh
echo "myshell got [$1] [$2]"
### run: make; echo "status $?"; make -f other.mk
### stdout
status 2
myshell got [-c] [hello world]
### stderr
make: *** [all] Error 1
### case: .ONESHELL runs the recipe as one script
### file: Makefile
.ONESHELL:
all:
	@cd /
	-false
	+pwd
### run: make
### stdout
/
### case: the first job gets standard input, later ones end-of-file
### file: Makefile
all: a b
	@cat a.out; echo ---; cat b.out
a:
	@cat > a.out
b:
	@while [ ! -f a.out ]; do sleep 0.05; done; cat > b.out
### stdin
typed text
### run: make -j2
### stdout
typed text
---
### case: recipes see the exported environment and MAKELEVEL
### file: Makefile
export GREETING = hello
all:
	@echo $$GREETING $$MAKELEVEL
### run: make
### stdout
hello 1
### case: job after job gets the same environment, in the same order
### file: Makefile
export A = 1
export B = $(shell env | grep -c '^V')
export C := $@
T := t1 t2 t3
all: $(T) big
$(T): ; @env | grep -v '^MAKEFLAGS=' > $@
big: $(T)
	@cmp t1 t2 && cmp t2 t3 && grep -c '^[ABC]=' t1 && grep '^B=' t1
	@$(MAKE) -s -f grow.mk
### file: grow.mk
$(foreach i,$(shell seq 1 1000),$(eval export V$(i) = $(i)))
all: g1 g2
g1 g2: ; @env > $@
	@if [ -f g1 ] && [ -f g2 ]; then cmp g1 g2 && grep -c '^V' g2; fi
### run: make
### stdout
3
B=0
1000
### case: recursive invocation runs and reports its level
### file: Makefile
all:
	@$(MAKE) --no-print-directory -f sub.mk
### file: sub.mk
x:
	@echo sub level $(MAKELEVEL)
### run: make
### stdout
sub level 1
