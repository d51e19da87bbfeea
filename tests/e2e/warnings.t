# The message catalogue: warnings, progress lines and directory lines; the
# run goes on after each of them and the status stays as it was.
### case: a second recipe for a target warns on two lines, the new one wins
### file: Makefile
all: ; @echo one
x = 1
all: ; @echo two
### run: make
### stdout
two
### stderr
Makefile:3: warning: overriding recipe for target `all'
Makefile:1: warning: ignoring old recipe for target `all'
### case: the two recipe warnings name the makefile of each recipe
### file: Makefile
include inc.mk
all:
	@echo main
### file: inc.mk

all:
	@echo included
### run: make
### stdout
main
### stderr
Makefile:3: warning: overriding recipe for target `all'
inc.mk:3: warning: ignoring old recipe for target `all'
### case: a target named twice in one rule with a recipe
### file: Makefile
a b a: ; @echo $@
### run: make
### stdout
a
### stderr
Makefile:1: target `a' given more than once in the same rule.
### case: static pattern targets outside the pattern get no prerequisites
### file: Makefile
all: x.o foo.c
x.o foo.c: %.o: %.c
	@echo $@ from "[$<]"
x.c:
### run: make
### stdout
x.o from [x.c]
foo.c from []
### stderr
Makefile:2: target `foo.c' doesn't match the target pattern
### case: extraneous text after conditional directives is reported and the line obeyed
### file: Makefile
ifeq (a,a) junk
x = taken
else stray
x = not taken
endif trailing
ifneq "a" "b" more
y = yes
endif
all: ; @echo $(x) $(y)
### run: make
### stdout
taken yes
### stderr
Makefile:1: Extraneous text after `ifeq' directive
Makefile:3: Extraneous text after `else' directive
Makefile:5: Extraneous text after `endif' directive
Makefile:6: Extraneous text after `ifneq' directive
### case: a chained else with a bad directive acts as a plain else
### file: Makefile
ifdef NOPE
x = one
else ifbogus
x = two
endif
all: ; @echo $(x)
### run: make
### stdout
two
### stderr
Makefile:3: Extraneous text after `else' directive
### case: extraneous text after define and endef
### file: Makefile
define a = junk
A
endef
define b
B
endef more
all: ; @echo "$(a)" "$(b)"
### run: make
### stdout
A B
### stderr
Makefile:1: extraneous text after `define' directive
Makefile:6: extraneous text after `endef' directive
### case: a remark after endef is not extraneous
### file: Makefile
define b
B
endef # the end
all: ; @echo $(b)
### run: make
### stdout
B
### case: a line starting with a NUL byte is ignored with a warning
### run: printf '\000junk\nall: ; @echo ok\n\000\nfoo\n' > nul.mk; make -f nul.mk; echo "status $?"
### stdout
status 2
### stderr
nul.mk:1: warning: NUL character seen; rest of line ignored
nul.mk:3: warning: NUL character seen; rest of line ignored
nul.mk:4: *** missing separator.  Stop.
### case: undefined variables warn at the line being read or the recipe line
### file: Makefile
x := [$(nope)]
y = $(later)

all:
	@echo $(x) "$(y)" $(sub:a=b) $(call nofn,1)
### run: make --warn-undefined-variables; echo ---; make
### stdout
[] 
---
[] 
### stderr
Makefile:1: warning: undefined variable `nope'
Makefile:5: warning: undefined variable `later'
Makefile:5: warning: undefined variable `sub'
Makefile:5: warning: undefined variable `nofn'
### case: the shell set-up of a recipe line does not warn about undefined variables
### file: Makefile
all:
	@echo hi
### unset: IFS
### run: make --warn-undefined-variables
### stdout
hi
### case: warning and info functions
### file: Makefile
$(warning read time, $(words a b))
$(info to stdout)
all:
	@echo $(warning run time)done
### run: make
### stdout
to stdout
done
### stderr
Makefile:1: read time, 2
Makefile:4: run time
### case: a dependency cycle is broken with a message and the build goes on
### file: Makefile
all: a
a: b
	@echo a
b: c
	@echo b
c: a
	@echo c
### run: make
### stdout
c
b
a
### stderr
make: Circular c <- a dependency dropped.
### case: a target depending on itself
### file: Makefile
all: all
	@echo all
### run: make
### stdout
all
### stderr
make: Circular all <- all dependency dropped.
### case: a prerequisite dated in the future warns twice
### file: Makefile
all: f
	@echo built
### run: touch -d "@$(( $(date +%s) + 1000 ))" f; make
### stdout
built
### stderr
make: Warning: File `f' has modification time {{*}} s in the future
make: warning:  Clock skew detected.  Your build may be incomplete.
### case: a failed build with clock skew keeps its status; without -k the failure ends the run first
### file: Makefile
all: f
	@exit 5
### run: touch -d "@$(( $(date +%s) + 1000 ))" f; make -k; echo "status $?"; make; echo "status $?"
### stdout
status 2
status 2
### stderr
make: Warning: File `f' has modification time {{*}} s in the future
make: *** [all] Error 5
make: warning:  Clock skew detected.  Your build may be incomplete.
make: Warning: File `f' has modification time {{*}} s in the future
make: *** [all] Error 5
### case: a sub-make given its own -j leaves the jobserver
### file: Makefile
all: ; @$(MAKE) --no-print-directory -j2 sub
sub: ; @echo sub
### run: make -j2
### stdout
sub
### stderr
make[1]: warning: -jN forced in submake: disabling jobserver mode.
### case: a sub-make started from a line not marked recursive runs serially
### file: Makefile
all: ; @make --no-print-directory sub
sub: ; @echo sub
### run: make -j2
### stdout
sub
### stderr
make[1]: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: a + line keeps the jobserver for the sub-make
### file: Makefile
all: ; +@make --no-print-directory sub
sub: ; @echo sub
### run: make -j2
### stdout
sub
### case: ignored failures from -, -i and .IGNORE, silent under -s
### file: Makefile
all: dash ign
	-@exit 1
	@echo all
dash:
	-@exit 2
ign:
	@exit 3
.IGNORE: ign
### run: make; echo ---; make -s; echo ---; make -i -f other.mk
### file: other.mk
x: ; @exit 4
### stdout
all
---
all
---
### stderr
make: [dash] Error 2 (ignored)
make: [ign] Error 3 (ignored)
make: [all] Error 1 (ignored)
make: [x] Error 4 (ignored)
### case: nothing to be done, and up to date
### file: Makefile
.PHONY: ph
norecipe: dep
ph:
uptodate: dep
	@echo never
### file: dep mtime=-10
### run: touch uptodate; make norecipe; make ph; make uptodate; make -s norecipe uptodate; make -q uptodate; echo "status $?"
### stdout
make: Nothing to be done for `norecipe'.
make: Nothing to be done for `ph'.
make: `uptodate' is up to date.
status 0
### case: no progress line for a goal whose recipe ran in its own update
### file: Makefile
.PHONY: all
all: sub
sub: ; @:
### run: make; make all sub
### stdout
make: `sub' is up to date.
### case: a goal given twice is reported twice
### file: Makefile
all:
### run: make all all
### stdout
make: Nothing to be done for `all'.
make: Nothing to be done for `all'.
### case: touch lines, silent under -s
### file: Makefile
f: ; @echo never
### run: make -t; make -t -s; make -t
### stdout
touch f
make: `f' is up to date.
### case: touching a member of a missing archive
### file: Makefile
all: lib.a(x.o)
### run: touch x.o; make -t; echo "status $?"
### stdout
touch lib.a(x.o)
status 2
### stderr
make: touch: Archive `lib.a' does not exist
### case: intermediate files are removed with an rm line, silent under -s
### file: Makefile
all: a.o
	@echo link
%.o: %.c
	@cp $< $@
%.c: %.y
	@cp $< $@
### file: a.y
### run: make; test -f a.c || echo gone; rm a.o; make -s
### stdout
link
rm a.c
gone
link
### case: a .LIBPATTERNS word without a percent is reported and skipped
### file: Makefile
.LIBPATTERNS = nopat lib%.a
all: -lfoo ; @echo $^
### file: libfoo.a
### run: make
### stdout
libfoo.a
### stderr
make: .LIBPATTERNS element `nopat' is not a pattern
### case: a low-resolution file with a fine time stamp
### file: Makefile
.LOW_RESOLUTION_TIME: f
all: f
	@echo all
### run: touch -d '2020-01-01 00:00:00.5' f; make
### stdout
all
### stderr
make: *** Warning: .LOW_RESOLUTION_TIME file `f' has a high resolution time stamp
### case: two recipes meeting through directory search
### file: Makefile
VPATH = src
all: foo.o
	@echo all
foo.o:
	@echo local
src/foo.o:
	@echo insrc
### dir: src
### run: touch src/foo.o; make
### stdout
all
### stderr
Makefile:5: Recipe was specified for file `foo.o' at Makefile:7,
Makefile:5: but `foo.o' is now considered the same file as `src/foo.o'.
Makefile:5: Recipe for `src/foo.o' will be ignored in favor of the one for `foo.o'.
### case: directory lines with -C, -w and in sub-makes
### file: sub/Makefile
all: ; @echo in sub
### run: make -C sub; make -s -C sub; make --no-print-directory -C sub; make -w -s -C sub
### stdout
make: Entering directory `{{TMP}}/sub'
in sub
make: Leaving directory `{{TMP}}/sub'
in sub
in sub
make: Entering directory `{{TMP}}/sub'
in sub
make: Leaving directory `{{TMP}}/sub'
### case: directory lines around a fatal error and in a sub-make
### file: Makefile
all: ; @$(MAKE) -f sub.mk
### file: sub.mk
x: ; @echo level $(MAKELEVEL)
### run: make -w nogoal; echo "status $?"; make
### stdout
make: Entering directory `{{TMP}}'
make: Leaving directory `{{TMP}}'
status 2
make[1]: Entering directory `{{TMP}}'
level 1
make[1]: Leaving directory `{{TMP}}'
### stderr
make: *** No rule to make target `nogoal'.  Stop.
### case: with -p the directory lines are remarks
### file: Makefile
all: ; @:
### run: make -w -p | grep directory
### stdout
# make: Entering directory `{{TMP}}'
# make: Leaving directory `{{TMP}}'
### case: a closed standard output is reported at exit
### file: Makefile
all:
### run: make >&-; echo "status $?" >&2
### stderr
make: write error: Bad file descriptor
status 1
### case: an explicit recipe overriding a static pattern recipe
### file: Makefile
a.o: %.o: %.c ; @echo static
a.o: ; @echo explicit
a.c:
### run: make
### stdout
explicit
### stderr
Makefile:2: warning: overriding recipe for target `a.o'
Makefile:1: warning: ignoring old recipe for target `a.o'
### case: recipes from evaluated text are located at the eval lines
### file: Makefile
define R
t: ; @echo $(1)
endef
$(eval $(call R,one))
$(eval $(call R,two))
### run: make
### stdout
two
### stderr
Makefile:5: warning: overriding recipe for target `t'
Makefile:4: warning: ignoring old recipe for target `t'
### case: double-colon rules keep every recipe without warnings
### file: Makefile
a:: ; @echo 1
a:: ; @echo 2
### run: make
### stdout
1
2
