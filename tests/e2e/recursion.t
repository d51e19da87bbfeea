# Recursive invocations through $(MAKE): directory lines, MAKELEVEL,
# MAKEFLAGS and command-line variables, the shared job pool, and switches
# that reach the sub-invocations.
### case: a sub-make in another directory announces it with its level
### file: Makefile
all:
	$(MAKE) -C sub
	@echo top done
### file: sub/Makefile
all: ; @echo in sub level $(MAKELEVEL) env $$MAKELEVEL
### run: make
### stdout
make -C sub
make[1]: Entering directory `{{TMP}}/sub'
in sub level 1 env 2
make[1]: Leaving directory `{{TMP}}/sub'
top done
### case: two levels of recursion number their directory lines
### file: Makefile
all: ; @$(MAKE) -C a
### file: a/Makefile
all: ; @$(MAKE) -C b
### file: a/b/Makefile
all: ; @echo deep $(MAKELEVEL)
### run: make
### stdout
make[1]: Entering directory `{{TMP}}/a'
make[2]: Entering directory `{{TMP}}/a/b'
deep 2
make[2]: Leaving directory `{{TMP}}/a/b'
make[1]: Leaving directory `{{TMP}}/a'
### case: -C on the command line prints the directory lines at level 0
### file: sub/Makefile
all: ; @echo here
### run: make -C sub
### stdout
make: Entering directory `{{TMP}}/sub'
here
make: Leaving directory `{{TMP}}/sub'
### case: -s and --no-print-directory silence the directory lines
### file: Makefile
all: ; @$(MAKE) -C sub
### file: sub/Makefile
all: ; @echo flags=[$(MAKEFLAGS)]
### run: make -s; make --no-print-directory
### stdout
flags=[s]
flags=[ --no-print-directory]
### case: -w prints the directory lines of the top level too
### file: Makefile
all: ; @$(MAKE) -C sub
### file: sub/Makefile
all: ; @echo sub
### run: make -w
### stdout
make: Entering directory `{{TMP}}'
make[1]: Entering directory `{{TMP}}/sub'
sub
make[1]: Leaving directory `{{TMP}}/sub'
make: Leaving directory `{{TMP}}'
### case: switches and command-line variables reach the sub-make
### file: Makefile
all: ; @$(MAKE) -C sub
### file: sub/Makefile
all: ; @echo flags=[$(MAKEFLAGS)] V=$(V) origin=$(origin V) mflags=[$(MFLAGS)]
### run: make --no-print-directory -k V=1
### stdout
flags=[ --no-print-directory -k -- V=1] V=1 origin=command line mflags=[- --no-print-directory -k]
### case: a command-line variable overrides the sub-make's own assignment
### file: Makefile
V = top
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
V = sub
all: ; @echo V=$(V)
### run: make V=cmd; make
### stdout
V=cmd
V=sub
### case: exported variables reach the sub-make and unexported ones do not
### file: Makefile
export FOO = exported
BAR = plain
unexport PATHLESS
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
all: ; @echo FOO=$(FOO) origin=$(origin FOO) BAR=$(BAR)
### run: make
### stdout
FOO=exported origin=environment BAR=
### case: -n reaches the sub-make, which prints without running
### file: Makefile
all:
	$(MAKE) -C sub
	touch top-ran
### file: sub/Makefile
all: ; touch sub-ran
### run: make -n; ls
### stdout
make -C sub
make[1]: Entering directory `{{TMP}}/sub'
touch sub-ran
make[1]: Leaving directory `{{TMP}}/sub'
touch top-ran
Makefile
sub
### case: -t runs recursive lines and the sub-make touches its targets
### file: Makefile
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
t: ; echo real > $@
### run: make -t; wc -c < sub/t; make -t; rm sub/t; make -t -C sub
### stdout
0
make: Entering directory `{{TMP}}/sub'
touch t
make: Leaving directory `{{TMP}}/sub'
### case: -q runs a recursive line, whose status 1 fails it
### file: Makefile
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
t: ; echo real > $@
### run: make -q; echo q=$?; touch sub/t; make -q; echo q=$?
### stdout
q=2
q=0
### stderr
make: *** [all] Error 1
### case: a failing sub-make fails the line that ran it
### file: Makefile
all:
	@$(MAKE) -C sub
	@echo not reached
### file: sub/Makefile
all: ; @exit 3
### run: make
### stdout
make[1]: Entering directory `{{TMP}}/sub'
make[1]: Leaving directory `{{TMP}}/sub'
### stderr
make[1]: *** [all] Error 3
make: *** [all] Error 2
### status: 2
### case: -k goes on with the next directory after a failing sub-make
### file: Makefile
SUBDIRS = a b
all: $(SUBDIRS)
$(SUBDIRS): ; @$(MAKE) -s -C $@
.PHONY: all $(SUBDIRS)
### file: a/Makefile
all:
	@echo a1
	@false
	@echo a2
### file: b/Makefile
all: one two
one: ; @false
two: ; @echo b two
### run: make -k
### stdout
a1
b two
### stderr
make[1]: *** [all] Error 1
make: *** [a] Error 2
make[1]: *** [one] Error 1
make[1]: Target `all' not remade because of errors.
make: *** [b] Error 2
make: Target `all' not remade because of errors.
### status: 2
### case: sub-makes share the job slots of the top-level -j
### file: Makefile
all: d1 d2
d1 d2: ; @$(MAKE) -s -C $@
.PHONY: all d1 d2
### file: job.mk
all: a b c
a b c:
	@touch ../running/$(notdir $(CURDIR))$@; ls ../running | wc -l >> ../counts; sleep 0.2; rm ../running/$(notdir $(CURDIR))$@
### dir: running
### run: cp job.mk d1/Makefile 2>/dev/null || { mkdir d1 d2; cp job.mk d1/Makefile; cp job.mk d2/Makefile; }; make -j2; wc -l < counts; sort -n counts | tail -1
### stdout
6
2
### case: the job pool is announced in MAKEFLAGS without a number
### file: Makefile
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
all: ; @echo '$(MAKEFLAGS)' | sed 's/[0-9][0-9]*,[0-9][0-9]*/R,W/g'
### run: make -j3
### stdout
s --jobserver-fds=R,W --jobserver-auth=R,W -j
### case: an explicit -j in a sub-make disables the shared pool with a warning
### file: Makefile
all: ; @$(MAKE) -j2 -s -C sub
### file: sub/Makefile
all: ; @echo sub ran
### run: make -j2
### stdout
sub ran
### stderr
make[1]: warning: -jN forced in submake: disabling jobserver mode.
### case: a sub-make started without a recursive mark runs serially with a warning
### file: Makefile
SUB = make
all: ; @$(SUB) -s -C sub
### file: sub/Makefile
all: ; @echo sub ran
### run: make -j2
### stdout
sub ran
### stderr
make[1]: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: a plus prefix marks a line as recursive
### file: Makefile
SUB = make
all: ; +@$(SUB) -s -C sub
### file: sub/Makefile
all: ; @echo sub ran
### run: make -j2; make -n
### stdout
sub ran
make -s -C sub
echo sub ran
### case: MAKELEVEL from the environment starts the count and prefixes messages
### env: MAKELEVEL=3
### file: Makefile
all: ; @exit 1
### run: make
### stdout
make[3]: Entering directory `{{TMP}}'
make[3]: Leaving directory `{{TMP}}'
### stderr
make[3]: *** [all] Error 1
### status: 2
