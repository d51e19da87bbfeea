# The message catalogue: fatal errors and errors, with their location or
# program-name prefix, their stream, the exit status and whether the run goes on.
### case: missing separator, plain and with eight leading spaces
### file: Makefile
all:
	@echo not reached
foo
### file: spaces.mk
all:
	@echo not reached
        @echo eight spaces
### run: make; echo "status $?"; make -f spaces.mk; echo "status $?"
### stdout
status 2
status 2
### stderr
Makefile:3: *** missing separator.  Stop.
spaces.mk:3: *** missing separator (did you mean TAB instead of 8 spaces?).  Stop.
### case: with another recipe prefix the missing separator always carries the hint
### file: Makefile
.RECIPEPREFIX = >
all:
>@echo hi
foo
### run: make
### stderr
Makefile:4: *** missing separator (did you mean TAB instead of 8 spaces?).  Stop.
### status: 2
### case: a recipe line before any target
### file: Makefile
x = 1
	@echo early
all: ; @echo all
### run: make
### stderr
Makefile:2: *** recipe commences before first target.  Stop.
### status: 2
### case: a line that starts with a semicolon
### file: Makefile
all: ; @echo all
  ; @echo orphan
### run: make
### stderr
Makefile:2: *** missing rule before recipe.  Stop.
### status: 2
### case: conditional syntax errors
### file: open.mk
ifeq (a,b
endif
all: ; @echo x
### file: twowords.mk
ifdef A B
endif
all: ; @echo x
### file: noparen.mk
ifeq a b
endif
all: ; @echo x
### run: for f in open twowords noparen; do make -f $f.mk; echo "status $?"; done
### stdout
status 2
status 2
status 2
### stderr
open.mk:1: *** invalid syntax in conditional.  Stop.
twowords.mk:1: *** invalid syntax in conditional.  Stop.
noparen.mk:1: *** invalid syntax in conditional.  Stop.
### case: a conditional left open is reported after the last line
### file: Makefile
all: ; @echo x
ifdef A
x = 1
### run: make
### stderr
Makefile:4: *** missing `endif'.  Stop.
### status: 2
### case: an included makefile must close its own conditionals
### file: Makefile
ifdef NOPE
include inc.mk
endif
include inc.mk
all: ; @echo x
### file: inc.mk
ifndef NOPE
y = 1
### run: make
### stderr
inc.mk:3: *** missing `endif'.  Stop.
### status: 2
### case: else and endif without an open conditional
### file: endif.mk
all: ; @echo x
endif
### file: else.mk
else
all: ; @echo x
### run: make -f endif.mk; echo "status $?"; make -f else.mk; echo "status $?"
### stdout
status 2
status 2
### stderr
endif.mk:2: *** extraneous `endif'.  Stop.
else.mk:1: *** extraneous `else'.  Stop.
### case: a second plain else
### file: Makefile
ifdef A
x = 1
else
x = 2
else
x = 3
endif
all: ; @echo x
### run: make
### stderr
Makefile:5: *** only one `else' per conditional.  Stop.
### status: 2
### case: an unterminated define is reported at the define line
### file: Makefile
all: ; @echo x
define body
line one
line two
### run: make
### stderr
Makefile:2: *** missing `endef', unterminated `define'.  Stop.
### status: 2
### case: names that expand to nothing
### file: assign.mk
$(EMPTY) = 1
### file: define.mk

define $(EMPTY)
x
endef
### file: undefine.mk
undefine $(EMPTY)
### run: for f in assign define undefine; do make -f $f.mk; echo "status $?"; done
### stdout
status 2
status 2
status 2
### stderr
assign.mk:1: *** empty variable name.  Stop.
define.mk:2: *** empty variable name.  Stop.
undefine.mk:1: *** empty variable name.  Stop.
### case: static pattern rule errors
### file: missing.mk
x: : %.c
### file: multiple.mk
x: a%.o b%.o: %.c
### file: nopercent.mk
x: x.o: x.c
### run: for f in missing multiple nopercent; do make -f $f.mk; echo "status $?"; done
### stdout
status 2
status 2
status 2
### stderr
missing.mk:1: *** missing target pattern.  Stop.
multiple.mk:1: *** multiple target patterns.  Stop.
nopercent.mk:1: *** target pattern contains no `%'.  Stop.
### case: pattern and ordinary targets mixed in one rule
### file: first.mk
%.o x: ; @echo $@
### file: later.mk
x %.o: ; @echo $@
### file: static.mk
%.o: %.o: %.c
	@echo $@
### run: for f in first later static; do make -f $f.mk; echo "status $?"; done
### stdout
status 2
status 2
status 2
### stderr
first.mk:1: *** mixed implicit and normal rules.  Stop.
later.mk:1: *** mixed implicit and normal rules.  Stop.
static.mk:1: *** mixed implicit and static pattern rules.  Stop.
### case: single- and double-colon rules for one target, either order
### file: single.mk
all: a
a: b
a:: c
### file: double.mk
all: a
a:: c
a: b
### run: make -f single.mk; echo "status $?"; make -f double.mk; echo "status $?"
### stdout
status 2
status 2
### stderr
single.mk:3: *** target file `a' has both : and :: entries.  Stop.
double.mk:3: *** target file `a' has both : and :: entries.  Stop.
### case: a target-specific line that is not an assignment
### file: Makefile
t: define x
t: ; @echo t
### run: make
### stderr
Makefile:1: *** Malformed target-specific variable definition.  Stop.
### status: 2
### case: a rule defined from a recipe
### file: Makefile
all:
	@echo $(eval x: y)never
### run: make
### stderr
Makefile:2: *** prerequisites cannot be defined in recipes.  Stop.
### status: 2
### case: unterminated references, in a rule line and in a recipe
### file: rule.mk
all: $(deps
	@echo x
### file: recipe.mk
all:
	@echo $(x
### run: make -f rule.mk; echo "status $?"; make -f recipe.mk; echo "status $?"
### stdout
status 2
status 2
### stderr
rule.mk:1: *** unterminated variable reference.  Stop.
recipe.mk:2: *** unterminated variable reference.  Stop.
### case: a variable that references itself is located at its definition
### file: direct.mk
x = $(x) more
all: ; @echo $(x)
### file: indirect.mk

a = one $(b)
b = two $(a)
all:
	@echo $(b)
### run: make -f direct.mk; echo "status $?"; make -f indirect.mk; echo "status $?"
### stdout
status 2
status 2
### stderr
direct.mk:1: *** Recursive variable `x' references itself (eventually).  Stop.
indirect.mk:3: *** Recursive variable `b' references itself (eventually).  Stop.
### case: function call errors
### file: unterminated.mk
x := $(subst a,b,c
### file: few.mk
x := $(subst a,b)
### file: word0.mk
x := $(word 0,a b)
### file: wordnan.mk
x := $(word -1,a b)
### file: wl1.mk
x := $(wordlist x, 2,a b)
### file: wl2.mk
x := $(wordlist 1,2b,a b)
### file: wl0.mk
x := $(wordlist 0,2,a b)
### run: for f in unterminated few word0 wordnan wl1 wl2 wl0; do make -f $f.mk; echo "status $?"; done
### stdout
status 2
status 2
status 2
status 2
status 2
status 2
status 2
### stderr
unterminated.mk:1: *** unterminated call to function `subst': missing `)'.  Stop.
few.mk:1: *** insufficient number of arguments (2) to function `subst'.  Stop.
word0.mk:1: *** first argument to `word' function must be greater than 0.  Stop.
wordnan.mk:1: *** non-numeric first argument to `word' function: '-1'.  Stop.
wl1.mk:1: *** non-numeric first argument to `wordlist' function: 'x'.  Stop.
wl2.mk:1: *** non-numeric second argument to `wordlist' function: '2b'.  Stop.
wl0.mk:1: *** invalid first argument to `wordlist' function: `0'.  Stop.
### case: the error function stops at the line being read or the recipe being run
### file: read.mk
x = 1
$(error stop here, said $(x))
all: ; @echo no
### file: recipe.mk
msg = $(error from $@)

all:
	@echo before
	@echo $(msg)
### run: make -f read.mk; echo "status $?"; make -f recipe.mk; echo "status $?"
### stdout
status 2
status 2
### stderr
read.mk:2: *** stop here, said 1.  Stop.
recipe.mk:4: *** from all.  Stop.
### case: no rule for a goal, for a prerequisite, and the same under -k
### file: Makefile
all: missing
	@echo all
other: ; @echo other
### run: make nogoal; echo "status $?"; make; echo "status $?"; make -k all other; echo "status $?"
### stdout
status 2
status 2
other
status 2
### stderr
make: *** No rule to make target `nogoal'.  Stop.
make: *** No rule to make target `missing', needed by `all'.  Stop.
make: *** No rule to make target `missing', needed by `all'.
make: Target `all' not remade because of errors.
### case: under -k with -n or -q the goal is not reported as not remade
### file: Makefile
all: missing
	@echo all
### run: make -k -n; echo "status $?"; make -k -q; echo "status $?"
### stdout
status 2
status 2
### stderr
make: *** No rule to make target `missing', needed by `all'.
make: *** No rule to make target `missing', needed by `all'.
### case: no goal at all
### file: empty.mk
### file: vars.mk
x = 1
.DEFAULT_GOAL =
### run: make -f empty.mk; echo "status $?"; make -f vars.mk; echo "status $?"; mkdir none; cd none; make; echo "status $?"
### stdout
status 2
status 2
status 2
### stderr
make: *** No targets.  Stop.
make: *** No targets.  Stop.
make: *** No targets specified and no makefile found.  Stop.
### case: a default goal naming two targets
### file: Makefile
.DEFAULT_GOAL = a b
a b: ; @echo $@
### run: make
### stderr
make: *** .DEFAULT_GOAL contains more than one target.  Stop.
### status: 2
### case: empty file-name arguments
### file: Makefile
all: ; @echo all
### run: make ''; echo "status $?"; make -f ''; echo "status $?"
### stdout
status 2
status 2
### stderr
make: *** empty string invalid as file name.  Stop.
make: the `-f' option requires a non-empty string argument
make: *** empty string invalid as file name.  Stop.
### case: standard input named twice as a makefile
### file: Makefile
all: ; @echo all
### run: echo 'all: ; @echo stdin' | make -f - -f -
### stderr
make: *** Makefile from standard input specified twice..  Stop.
### status: 2
### case: a directory that cannot be entered
### file: Makefile
all: ; @echo all
### run: make -C nosuchdir
### stderr
make: *** nosuchdir: No such file or directory.  Stop.
### status: 2
### case: bad switch arguments print the usage on standard error
### file: Makefile
all: ; @echo all
### run: make -j0 2>err0; echo "status $?"; make -jx 2>errx; echo "status $?"; make --no-such-switch 2>errs; echo "status $?"; head -1 err0 errx; sed -n 2p err0; sed -n 2p errs
### stdout
status 2
status 2
status 2
==> err0 <==
make: the `-j' option requires a positive integral argument

==> errx <==
make: the `-j' option requires a positive integral argument
Usage: make [options] [target] ...
Usage: make [options] [target] ...
### case: a bad -j in MAKEFLAGS is reported and the run goes on
### file: Makefile
all: ; @echo all
### env: MAKEFLAGS=-j0
### run: make
### stdout
all
### stderr
make: the `-j' option requires a positive integral argument
### case: an unknown debug level
### file: Makefile
all: ; @echo all
### run: make --debug=basic,zap; echo "status $?"; make --debug=b,,v; echo "status $?"
### stdout
status 2
status 2
### stderr
make: *** unknown debug level specification `zap'.  Stop.
make: *** unknown debug level specification `,v'.  Stop.
### case: -h prints the usage on standard output and succeeds
### file: Makefile
all: ; @echo all
### run: make -h
### stdout contains
Usage: make [options] [target] ...
### case: a missing -f makefile
### file: Makefile
all: ; @echo all
### run: make -f nothere.mk
### stderr
make: nothere.mk: No such file or directory
make: *** No rule to make target `nothere.mk'.  Stop.
### status: 2
### case: a missing included makefile without a rule
### file: Makefile
include nothere.mk
all: ; @echo all
### run: make; echo "status $?"; make -k; echo "status $?"
### stdout
status 2
all
status 2
### stderr
Makefile:1: nothere.mk: No such file or directory
make: *** No rule to make target `nothere.mk'.  Stop.
Makefile:1: nothere.mk: No such file or directory
make: *** No rule to make target `nothere.mk'.
make: Failed to remake makefile `nothere.mk'.
### case: an included makefile whose recipe fails
### file: Makefile
include bad.mk
all: ; @echo all
bad.mk: ; @exit 1
### run: make; echo "status $?"; make -k; echo "status $?"
### stdout
status 2
all
status 2
### stderr
Makefile:1: bad.mk: No such file or directory
make: *** [bad.mk] Error 1
Makefile:1: bad.mk: No such file or directory
make: *** [bad.mk] Error 1
make: Failed to remake makefile `bad.mk'.
### case: optional includes stay silent, even when their rule fails
### file: Makefile
-include nothere.mk
sinclude bad.mk
all: ; @echo all
bad.mk: ; @exit 1
### run: make
### stdout
all
### case: a failing recipe, its exit code and the run's status
### file: Makefile
all: ; @exit 3
### run: make
### stderr
make: *** [all] Error 3
### status: 2
### case: a recipe killed by a signal names the signal
### file: Makefile
all: ; @kill -TERM $$$$
### run: make
### stderr
make: *** [all] Terminated
### status: 2
### case: a command that does not exist
### file: Makefile
all: ; @no-such-command-here a b
### run: make
### stderr
make: no-such-command-here: Command not found
make: *** [all] Error 127
### status: 2
### case: a failure in a sub-make is prefixed with its level
### file: Makefile
all: ; @$(MAKE) --no-print-directory -f sub.mk
### file: sub.mk
sub: ; @exit 4
### run: make
### stderr
make[1]: *** [sub] Error 4
make: *** [all] Error 2
### status: 2
### case: fatal errors without location in a sub-make carry the level
### file: Makefile
all: ; @$(MAKE) -s -f sub.mk
### file: sub.mk
x = 1
### run: make
### stderr
make[1]: *** No targets.  Stop.
make: *** [all] Error 2
### status: 2
### case: a parallel failure waits for the other jobs
### file: Makefile
all: fail slow
fail: ; @sleep 1; exit 1
slow: ; @sleep 2; echo slow done
### run: make -j2
### stdout
slow done
### stderr
make: *** [fail] Error 1
make: *** Waiting for unfinished jobs....
### status: 2
### case: under -k other goals go on after a failure
### file: Makefile
all: fail ok
	@echo all
fail: ; @exit 1
ok: ; @echo ok
### run: make -k
### stdout
ok
### stderr
make: *** [fail] Error 1
make: Target `all' not remade because of errors.
### status: 2
### case: a failed target is deleted under .DELETE_ON_ERROR
### file: Makefile
.DELETE_ON_ERROR:
all: out
out: ; @echo partial > $@; exit 1
### run: make; echo "status $?"; test -f out || echo gone
### stdout
status 2
gone
### stderr
make: *** [out] Error 1
make: *** Deleting file `out'
### case: without .DELETE_ON_ERROR a failed target stays
### file: Makefile
out: ; @echo partial > $@; exit 1
### run: make; echo "status $?"; test -f out && echo kept
### stdout
status 2
kept
### stderr
make: *** [out] Error 1
### case: the other targets of a pattern rule are deleted on behalf of the target
### file: Makefile
.DELETE_ON_ERROR:
all: x.a
%.a %.b: ; @touch $*.a $*.b; exit 1
### run: make; echo "status $?"; ls x.a x.b 2>/dev/null; echo end
### stdout
status 2
end
### stderr
make: *** [x.a] Error 1
make: *** Deleting file `x.a'
make: *** [x.a] Deleting file `x.b'
### case: a recipe killed by a signal loses its half-made target
### file: Makefile
out: ; @echo partial > $@; kill -TERM $$$$
### run: make; echo "status $?"; test -f out || echo gone
### stdout
status 2
gone
### stderr
make: *** [out] Terminated
make: *** Deleting file `out'
### case: touch failures are reported
### file: Makefile
sub/f: ; @echo never
### run: make -t; echo "status $?"
### stdout
touch sub/f
status 2
### stderr
make: touch: open: sub/f: No such file or directory
### case: a full standard output ends the run with status 1
### file: Makefile
all:
### run: make > /dev/full; echo "status $?"
### stdout
status 1
### stderr
make: write error
### case: an archive reference wrapping its member in parentheses
### file: Makefile
all: lib.a((x.o))
### run: make
### stderr
make: *** attempt to use unsupported feature: `lib.a((x.o))'.  Stop.
### status: 2
### case: touching members of an invalid archive and of an archive without the member
### file: Makefile
bad: bad.a(x.o)
empty: empty.a(x.o)
### file: bad.a
junk
### run: printf '!<arch>\n' > empty.a; touch x.o; make -t bad; echo "status $?"; make -t empty; echo "status $?"
### stdout
touch bad.a(x.o)
status 2
touch empty.a(x.o)
status 2
### stderr
make: touch: `bad.a' is not a valid archive
make: touch: Member `x.o' does not exist in `empty.a'
### case: a failure kept quiet under an optional include is reported when a goal needs it
### file: Makefile
-include dep.mk
all: dep.mk
	@echo all
dep.mk: missing
	echo x > $@
### run: make; echo "status $?"; make -k; echo "status $?"
### stdout
status 2
status 2
### stderr
make: *** No rule to make target `missing', needed by `dep.mk'.  Stop.
make: *** No rule to make target `missing', needed by `dep.mk'.
make: Target `all' not remade because of errors.
### case: a failure deep in the chain is reported once for the goal under -k
### file: Makefile
a: b
	@echo a
b: c
	@echo b
c: ; @exit 1
d: ; @echo d
### run: make -k a d
### stdout
d
### stderr
make: *** [c] Error 1
make: Target `a' not remade because of errors.
### status: 2
### case: errors in evaluated text carry the location of the construct
### file: Makefile
all: ; @:
x = 1
$(eval $$(error in eval))
### run: make; echo "status $?"; make --eval='$(error from the command line)'; echo "status $?"; make --eval=foo; echo "status $?"
### stdout
status 2
status 2
status 2
### stderr
Makefile:3: *** in eval.  Stop.
make: *** from the command line.  Stop.
make: *** missing separator.  Stop.
### case: empty string arguments name the short or the long option
### file: Makefile
all: ; @echo all
### run: make --file= ; echo "status $?"; make --eval= 2>err; echo "status $?"; head -2 err
### stdout
status 2
status 2
make: the `--eval' option requires a non-empty string argument
Usage: make [options] [target] ...
### stderr
make: the `-f' option requires a non-empty string argument
make: *** empty string invalid as file name.  Stop.
### case: a malformed jobserver option names the spelling and the text
### file: Makefile
all: ; @echo all
### run: make --jobserver-fds=x; echo "status $?"; make --jobserver-fds=3,4 --jobserver-auth=3x; echo "status $?"; MAKEFLAGS=' --jobserver-auth=fifo: -j' make; echo "status $?"
### stdout
status 2
status 2
status 2
### stderr
make: *** internal error: invalid --jobserver-fds string `x'.  Stop.
make: *** internal error: invalid --jobserver-auth string `3x'.  Stop.
make: *** internal error: invalid --jobserver-auth string `fifo:'.  Stop.
### case: the program name is the last part of the command name
### file: Makefile
all: ; @exit 1
### run: cp "$(command -v make)" ./mymake; ./mymake; bash -c "exec -a '' make"
### stderr
mymake: *** [all] Error 1
make: *** [all] Error 1
### status: 2
### case: fatal signals delete the half-made target and end the run by the signal
# The error line of the killed recipe may be missing: when the signal
# arrives just after the recipe's process was collected, the run ends
# before reporting it.
### file: Makefile
all: ; @echo x > $@; sleep 5
### run: timeout --preserve-status -s TERM 1 make; echo "status $?"; test -f all || echo gone; timeout --preserve-status -s QUIT 1 make; echo "status $?"
### stdout
status 143
gone
status 1
### stderr contains
make: *** Deleting file `all'
make: *** Deleting file `all'
### case: a recipe line before any target, with another recipe prefix
### file: Makefile
.RECIPEPREFIX = >
>echo early
all: ; @echo all
### run: make
### stderr
Makefile:2: *** recipe commences before first target.  Stop.
### status: 2
### case: blank and assignment lines starting with a tab are no recipe
### file: Makefile
	
	x = 1
all: ; @echo $(x)
### run: make
### stdout
1
### case: an expansion that leaves a word without a colon
### file: Makefile
x = foo
$(x)
all: ; @echo all
### run: make
### stderr
Makefile:2: *** missing separator.  Stop.
### status: 2
### case: a goal without a rule under -k, the other goals still made
### file: Makefile
ok: ; @echo ok
### run: make -k nogoal ok
### stdout
ok
### stderr
make: *** No rule to make target `nogoal'.
### status: 2

### case: a diagnostic longer than the line buffer still comes out whole
### file: Makefile
x := $(foreach i,$(shell seq 1 1000),abcde)
$(warning $(x))
$(error $(x))
### run: make 2>err; echo "status $?"; awk '{ print length($0) }' err; cut -c1-20 err; grep -c 'abcde.  Stop.$' err
### stdout
status 2
6011
6023
Makefile:2: abcde ab
Makefile:3: *** abcd
1
