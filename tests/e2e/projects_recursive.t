# Recursive project builds: phony sub-directory targets with $(MAKE) -C,
# other makefiles with -f, variables passed down, the shared job pool,
# -k, -n and -s through the levels, directory lines switched off by the
# makefile.
### case: phony sub-directory targets build each directory once, in dependency order
### file: Makefile
SUBDIRS := lib app tools
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS)
$(SUBDIRS):
	@$(MAKE) -C $@
app tools: lib
### file: lib/Makefile
all: ; @echo lib built
### file: app/Makefile
all: ; @echo app built
### file: tools/Makefile
all: ; @echo tools built
### run: make
### stdout
make[1]: Entering directory `{{TMP}}/lib'
lib built
make[1]: Leaving directory `{{TMP}}/lib'
make[1]: Entering directory `{{TMP}}/app'
app built
make[1]: Leaving directory `{{TMP}}/app'
make[1]: Entering directory `{{TMP}}/tools'
tools built
make[1]: Leaving directory `{{TMP}}/tools'
### case: a clean goal passed to every sub-directory through a loop
### file: Makefile
SUBDIRS := a b
.PHONY: clean
clean:
	@for d in $(SUBDIRS); do $(MAKE) -s -C $$d $@ || exit 1; done
	@echo top clean
### file: a/Makefile
clean: ; @echo clean a
### file: b/Makefile
clean: ; @echo clean b
### run: make
### stdout
clean a
clean b
top clean
### case: another makefile of the same directory with -f and a goal
### file: Makefile
all:
	@$(MAKE) -f docs.mk html FORMAT=$(FORMAT)
	@echo top level $(MAKELEVEL)
FORMAT = a4
### file: docs.mk
html: ; @echo html in $(FORMAT) at level $(MAKELEVEL) from $(MAKEFILE_LIST)
### run: make
### stdout
make[1]: Entering directory `{{TMP}}'
html in a4 at level 1 from docs.mk
make[1]: Leaving directory `{{TMP}}'
top level 0
### case: variables reach sub-makes through export and through the command line
### file: Makefile
export CC := topcc
export CFLAGS = -O2 $(EXTRA)
EXTRA = -g
LOCAL = hidden
all: ; @$(MAKE) -s -C sub OPT=cmd
### file: sub/Makefile
OPT = sub
CC = subcc
all: ; @echo CC=$(CC) CFLAGS=[$(CFLAGS)] LOCAL=[$(LOCAL)] OPT=$(OPT) TOP=$(TOP) $(origin TOP)
### run: make; make TOP=cmdline
### stdout
CC=subcc CFLAGS=[-O2 -g] LOCAL=[] OPT=cmd TOP= undefined
CC=subcc CFLAGS=[-O2 -g] LOCAL=[] OPT=cmd TOP=cmdline command line
### case: environment variables win in the sub-make under -e, command-line ones always
### file: Makefile
export CC = topcc
all: ; @$(MAKE) -s -e -C sub
### file: sub/Makefile
CC = subcc
all: ; @echo CC=$(CC) $(origin CC)
### run: make
### stdout
CC=topcc environment override
### case: MAKEFLAGS extended by the makefile turns off the sub-make directory lines
### file: Makefile
MAKEFLAGS += --no-print-directory
all: ; @$(MAKE) -C sub
### file: sub/Makefile
all: ; @$(MAKE) -C deeper
### file: sub/deeper/Makefile
all: ; @echo deep at $(MAKELEVEL)
### run: make
### stdout
deep at 2
### case: -s reaches every level, silencing echoes and directory lines
### file: Makefile
all:
	$(MAKE) -C sub
	echo top
### file: sub/Makefile
all:
	echo sub $(findstring s,$(MAKEFLAGS))
### run: make -s
### stdout
sub s
top
### case: -n runs the sub-make lines and the sub-makes only print their recipes
### file: Makefile
.PHONY: all sub
all: sub
	touch top.done
sub:
	$(MAKE) -C sub
### file: sub/Makefile
all: out
out: ; touch out
### run: make -n; ls . sub
### stdout
make -C sub
make[1]: Entering directory `{{TMP}}/sub'
touch out
make[1]: Leaving directory `{{TMP}}/sub'
touch top.done
.:
Makefile
sub

sub:
Makefile
### case: -k with failures in two sub-directories goes on through the others
### file: Makefile
SUBDIRS := a b c d
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS)
$(SUBDIRS):
	@$(MAKE) --no-print-directory -C $@
### file: a/Makefile
all: x y ; @echo a done
x: ; @exit 3
y: ; @echo a y
### file: b/Makefile
all: ; @echo b done
### file: c/Makefile
all: ; @false
### file: d/Makefile
all: ; @echo d done
### run: make -k
### stdout
a y
b done
d done
### stderr
make[1]: *** [x] Error 3
make[1]: Target `all' not remade because of errors.
make: *** [a] Error 2
make[1]: *** [all] Error 1
make: *** [c] Error 2
make: Target `all' not remade because of errors.
### status: 2
### case: without -k the first failing sub-directory stops the build
### file: Makefile
SUBDIRS := a b
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS)
$(SUBDIRS):
	@$(MAKE) -s -C $@
### file: a/Makefile
all: ; @exit 1
### file: b/Makefile
all: ; @echo b reached
### run: make
### stderr
make[1]: *** [all] Error 1
make: *** [a] Error 2
### status: 2
### case: -j4 over three sub-directories shares one pool of four slots
### file: Makefile
SUBDIRS := a b c
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS)
	@awk '$$1 > m { m = $$1 } END { print "at most four:", (m <= 4 ? "yes" : "no " m); print "in parallel:", (m >= 2 ? "yes" : "no") }' counts
$(SUBDIRS):
	@cd $@ && $(MAKE) -s
### file: jobs.mk
RUN := ../running
all: j1 j2 j3 j4 ; @echo $(notdir $(CURDIR)) pool=$(findstring jobserver,$(MAKEFLAGS))
j%:
	@mkdir -p $(RUN); touch $(RUN)/$(notdir $(CURDIR))$@; ls $(RUN) | wc -l >> ../counts; sleep 0.3; rm $(RUN)/$(notdir $(CURDIR))$@
### file: a/Makefile
include ../jobs.mk
### file: b/Makefile
include ../jobs.mk
### file: c/Makefile
include ../jobs.mk
### run: make -j4 | sort
### stdout
a pool=jobserver
at most four: yes
b pool=jobserver
c pool=jobserver
in parallel: yes
### case: -j with -k and a failing sub-directory still finishes the others
### file: Makefile
SUBDIRS := a b c
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS) ; @echo not reached
$(SUBDIRS): ; @$(MAKE) -s -C $@
### file: a/Makefile
all: ; @sleep 0.2; echo a done
### file: b/Makefile
all: ; @exit 4
### file: c/Makefile
all: one two ; @echo c done
one two: ; @sleep 0.1
### run: make -j4 -k 2>err | sort; sort err
### stdout
a done
c done
make: *** [b] Error 2
make: Target `all' not remade because of errors.
make[1]: *** [all] Error 4
### status: 0
### case: under -n a plus line recurses, a make command hidden in another variable is only printed
### file: Makefile
SUBMAKE = $(MAKE) -C
all:
	+@cd sub && $(MAKE) stamp
	@$(SUBMAKE) sub other
### file: sub/Makefile
stamp: ; touch stamp
other: ; @echo other
### run: make -n --no-print-directory; ls sub
### stdout
cd sub && make stamp
touch stamp
make -C sub other
Makefile
### case: a debug goal with target-specific flags reaches its prerequisites and the sub-make
### file: Makefile
CFLAGS = -O2
export CFLAGS
.PHONY: all debug sub
all: prog sub
debug: CFLAGS += -g
debug: all
prog: ; @echo prog with $(CFLAGS)
sub: ; @$(MAKE) -s -C sub
### file: sub/Makefile
all: ; @echo sub with $(CFLAGS)
### run: make; make debug
### stdout
prog with -O2
sub with -O2
prog with -O2 -g
sub with -O2 -g
### case: a catch-all rule forwards unknown goals to a sub-directory
### file: Makefile
.PHONY: local
local: ; @echo local
%: force ; @$(MAKE) -s -C sub $@
force: ;
Makefile: ;
### file: sub/Makefile
test docs: ; @echo sub $@
### run: make local test docs
### stdout
local
sub test
sub docs
### case: per-directory clean targets made from a list with a substitution reference
### file: Makefile
SUBDIRS := a b
CLEAN := $(SUBDIRS:%=clean-%)
.PHONY: clean $(CLEAN)
clean: $(CLEAN) ; @echo top clean
$(CLEAN): clean-%: ; @$(MAKE) -s -C $* clean
### file: a/Makefile
clean: ; @echo clean in a
### file: b/Makefile
clean: ; @echo clean in b
### run: make
### stdout
clean in a
clean in b
top clean
### case: a command-line value with blanks and dollars reaches the sub-make intact
### file: Makefile
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
all: ; @echo 'CFLAGS=[$(CFLAGS)]' 'PRICE=[$(PRICE)]' 'BS=[$(BS)]'
### run: make 'CFLAGS=-O2 -g  -Wall' 'PRICE=$$5' 'BS=a\b'
### stdout
CFLAGS=[-O2 -g  -Wall] PRICE=[$5] BS=[a\b]
### case: .EXPORT_ALL_VARIABLES exports the makefile's variables, unexport keeps one back
### file: Makefile
.EXPORT_ALL_VARIABLES:
PROJECT = demo
SECRET = hidden
unexport SECRET
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
all: ; @echo project=$(PROJECT) secret=[$(SECRET)] shell=[$$PROJECT]
### run: make
### stdout
project=demo secret=[] shell=[demo]
### case: a sub-make started through a variable under -j gets no pool and says so
### file: Makefile
SUBMAKE = $(MAKE)
all: ; @$(SUBMAKE) -s -C sub
### file: sub/Makefile
all: ; @echo sub ran
### run: make -j2
### stdout
sub ran
### stderr
make[1]: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: the same sub-make with a plus prefix shares the pool
### file: Makefile
SUBMAKE = $(MAKE)
all: ; +@$(SUBMAKE) -s -C sub
### file: sub/Makefile
all: ; @echo sub pool=$(findstring jobserver,$(MAKEFLAGS))
### run: make -j2
### stdout
sub pool=jobserver
### case: -t through recursion touches the sub-directory targets and runs the make lines
### file: Makefile
.PHONY: all
all: top.o ; $(MAKE) -C sub
top.o: top.c ; cc -c top.c
### file: top.c mtime=-100
### file: sub/Makefile
lib.o: lib.c ; cc -c lib.c
### file: sub/lib.c mtime=-100
### run: make -t --no-print-directory; ls sub
### stdout
touch top.o
make -C sub
touch lib.o
Makefile
lib.c
lib.o
### case: -n -k through recursion reports a missing file in the sub-make and goes on, without the not-remade lines
### file: Makefile
.PHONY: all a b
all: a b
a b: ; $(MAKE) -C $@
### file: a/Makefile
all: missing.h ; echo a
### file: b/Makefile
all: ; echo b
### run: make -n -k --no-print-directory
### stdout
make -C a
make -C b
echo b
### stderr
make[1]: *** No rule to make target `missing.h', needed by `all'.
make: *** [a] Error 2
### status: 2
### case: a shared fragment included by every sub-directory with a path from the top
### file: common.mk
TOP := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))
show: ; @echo $(notdir $(CURDIR)) top=$(notdir $(TOP)) level=$(MAKELEVEL)
### file: Makefile
include common.mk
all: ; @$(MAKE) -s -C one show; $(MAKE) -s -C one/two show
### file: one/Makefile
include ../common.mk
### file: one/two/Makefile
include ../../common.mk
### run: make -s all | sed "s|$(basename $PWD)|TOP|"
### stdout
one top=TOP level=1
two top=TOP level=1
### case: the makefile invokes itself for a second phase with the same makefile
### file: build.mk
.PHONY: all phase2
all: ; @echo phase1; $(MAKE) --no-print-directory -f $(firstword $(MAKEFILE_LIST)) phase2 STAGE=2
phase2: ; @echo phase2 stage $(STAGE) level $(MAKELEVEL)
### run: make -f build.mk
### stdout
phase1
phase2 stage 2 level 1
### case: -j8 across six sub-makes, each with ten jobs, returns every token
### file: Makefile
SUBDIRS := $(foreach n,1 2 3 4 5 6,d$(n))
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS) ; @cat d*/out | wc -l
$(SUBDIRS): ; @mkdir -p $@; $(MAKE) -s -C $@ -f ../sub.mk
### file: sub.mk
JOBS := $(foreach n,0 1 2 3 4 5 6 7 8 9,j$(n))
all: $(JOBS) ; @cat $^ > out
j%: ; @echo $@ > $@
### run: make -j8; echo status $?; make -j8 2>&1 | tail -1
### stdout
60
status 0
60
### case: a sub-make given its own -j under a pool runs on its own slots and says so
### file: Makefile
all: ; @$(MAKE) -s -j2 -C sub
### file: sub/Makefile
all: ; @echo sub ran
### run: make -j4
### stdout
sub ran
### stderr
make[1]: warning: -jN forced in submake: disabling jobserver mode.
### case: clearing MAKEFLAGS for one sub-make drops the inherited switches
### file: Makefile
all: ; @MAKEFLAGS= $(MAKE) --no-print-directory -C sub
### file: sub/Makefile
all: ; @echo flags=[$(MAKEFLAGS)] k=[$(findstring k,$(MAKEFLAGS))]
### run: make -k
### stdout
flags=[ --no-print-directory] k=[]
### case: top-level-only settings guarded by MAKELEVEL
### file: Makefile
ifeq ($(MAKELEVEL),0)
$(info configuring once)
export BUILD_ID := 7
endif
all: ; @$(MAKE) -s -f $(firstword $(MAKEFILE_LIST)) inner
inner: ; @echo inner level $(MAKELEVEL) build $(BUILD_ID)
### run: make -s
### stdout
configuring once
inner level 1 build 7
### case: MAKEFLAGS += -s or an empty .SILENT silences the sub-makes too, .SILENT with a target only that recipe
### file: Makefile
MAKEFLAGS += -s
all: ; echo top; $(MAKE) -C sub
### file: sub/Makefile
all: ; echo sub
### file: other.mk
.SILENT: $(TARGETS)
all: ; echo top; $(MAKE) -C sub
### run: make; make -f other.mk --no-print-directory; make -f other.mk --no-print-directory TARGETS=all
### stdout
top
sub
top
sub
top
echo sub
sub
### case: a failure two levels down under -j4 -k reaches the top as errors at each level
### file: Makefile
.PHONY: all a
all: a ; @echo not reached
a: ; @$(MAKE) -s -C a
### file: a/Makefile
.PHONY: all b
all: b ok ; @echo not reached in a
ok: ; @echo a ok
b: ; @$(MAKE) -C b
### file: a/b/Makefile
all: x y
x: ; @exit 5
y: ; @echo b y
### run: make -j4 -k 2>err | sort; cat err
### stdout
a ok
b y
make[2]: *** [x] Error 5
make[2]: Target `all' not remade because of errors.
make[1]: *** [b] Error 2
make[1]: Target `all' not remade because of errors.
make: *** [a] Error 2
make: Target `all' not remade because of errors.
