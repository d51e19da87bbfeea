# Output synchronisation (-O): the output of each job comes out in one piece.
#
# The jobs order themselves with marker files, and a job that must finish
# after another waits until that one's output has reached the output file:
# a captured block only appears there once make has written it out. Every
# wait gives up after a while and says so, so a fault shows as text, not as
# a hang.
### case: -j4 -O gives one block per target, in the order they finished
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: a b c
a:
	@echo a1; touch m.a; $(call await,[ -e m.c ]); echo a2; $(call await,grep -q b2 out)
b:
	@$(call await,[ -e m.a ]); echo b1; touch m.b; $(call await,[ -e m.c ]); echo b2; $(call await,grep -q c2 out)
c:
	@$(call await,[ -e m.b ]); echo c1; touch m.c; echo c2
### run: make -j4 -O > out; echo "status $?"; cat out; make -j4 --output-sync=target -B > out; cat out
### stdout
status 0
c1
c2
b1
b2
a1
a2
c1
c2
b1
b2
a1
a2
### case: the echoed command, standard output and standard error stay with their job
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: first second
first:
	echo first-out; echo first-err >&2; touch m.first; $(call await,[ -e m.second ])
second:
	@$(call await,[ -e m.first ]); echo second-out; echo second-err >&2; touch m.second; \
	 $(call await,grep -q first-out out)
### run: make -j2 -O > out 2> err; echo "status $?"; cat out; echo ---; cat err
### stdout
status 0
echo first-out; echo first-err >&2; touch m.first; n=0; until [ -e m.second ]; do n=$((n+1)); [ $n -lt 400 ] || { echo "gave up: [ -e m.second ]"; break; }; sleep 0.05; done
first-out
second-out
---
first-err
second-err
### case: streams that meet in one file keep their order within the block
### file: Makefile
all: a b
a b:
	@echo $@-1; echo $@-2 >&2; echo $@-3
### run: make -j2 -O > out 2>&1; grep a- out; grep b- out
### stdout
a-1
a-2
a-3
b-1
b-2
b-3
### case: a failing job's output comes before its error line, also when a signal kills it
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: fails killed
fails:
	@echo explains the failure >&2; touch m.fails; exit 3
killed:
	@$(call await,grep -q 'Error 3' err); echo last words >&2; kill -TERM $$$$
### run: make -j2 -k -O 2> err; echo "status $?"; cat err
### stdout
status 2
explains the failure
make: *** [fails] Error 3
last words
make: *** [killed] Terminated
make: Target `all' not remade because of errors.
### case: -Oline writes each line's output when that line ends
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: a b c
a:
	@echo a1; touch m.a; $(call await,grep -q b1 out)
	@$(call await,grep -q c1 out); echo a2
b:
	@$(call await,[ -e m.a ]); echo b1
c:
	@$(call await,grep -q a1 out); echo c1
### run: make -j4 -Oline > out; echo "status $?"; cat out
### stdout
status 0
b1
a1
c1
a2
### case: under -Otarget a recipe's lines make one block
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
# Gives up soon, as this wait is meant to fail.
await_briefly = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 20 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: a c
a:
	@echo a1
	@$(call await,grep -q c1 out); echo a2
c:
	@$(call await_briefly,grep -q a1 out); echo c1
### run: make -j2 -Otarget > out; cat out
### stdout
gave up: grep -q a1 out
c1
a1
a2
### case: -O without job slots to share streams as usual
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: a b
a b:
	@echo $@ first; $(call await,grep -q '$@ first' out); echo $@ second
### file: serial.mk
.NOTPARALLEL:
include Makefile
### run: make -O > out; cat out; make -j4 -O -f serial.mk > out; cat out
### stdout
a first
a second
b first
b second
a first
a second
b first
b second
### case: -Orecurse keeps each sub-make's output in one block, in its directory lines
### file: Makefile
all: x y
x y: ; @$(MAKE) -C $@
.PHONY: all x y
### file: x/Makefile
include ../wait.mk
all: x2
x1: ; @echo x1; touch ../m.x1
x2: x1 ; @$(call await,$(call ready,y1)); echo x2
### file: y/Makefile
include ../wait.mk
all: y2
y1: ; @$(call await,$(call ready,x1)); echo y1; touch ../m.y1
y2: y1 ; @$(call await,grep -q x2 ../out); echo y2
### file: wait.mk
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
# By marker the jobs only wait for each other; by output also for the
# other job's block to be written out.
ready = $(if $(BY_OUTPUT),grep -q $(1) ../out,[ -e ../m.$(1) ])
### run: make -j4 -Orecurse > out; echo "status $?"; cat out; rm m.*; make -j4 -Otarget BY_OUTPUT=1 > out; cat out
### stdout
status 0
make[1]: Entering directory `{{TMP}}/x'
x1
x2
make[1]: Leaving directory `{{TMP}}/x'
make[1]: Entering directory `{{TMP}}/y'
y1
y2
make[1]: Leaving directory `{{TMP}}/y'
make[1]: Entering directory `{{TMP}}/x'
x1
make[1]: Leaving directory `{{TMP}}/x'
make[1]: Entering directory `{{TMP}}/y'
y1
make[1]: Leaving directory `{{TMP}}/y'
make[1]: Entering directory `{{TMP}}/x'
x2
make[1]: Leaving directory `{{TMP}}/x'
make[1]: Entering directory `{{TMP}}/y'
y2
make[1]: Leaving directory `{{TMP}}/y'
### case: below a sub-make that lets its own sub-makes share its output, they wrap each block again
### file: Makefile
all: ; @$(MAKE) $(XSYNC) -C x
### file: x/Makefile
all: g1 g2
g1 g2: ; @$(MAKE) -C $@
.PHONY: g1 g2
### file: x/g1/Makefile
all: a b
a b: ; @echo $@
### file: x/g2/Makefile
all: a b
a b: ; @echo $@
### run: make -j4 -Orecurse | grep -c 'make\[2\]: Entering'; make -j4 -Orecurse XSYNC=-Otarget | grep -c 'make\[2\]: Entering'
### stdout
2
4
### case: errors of two failing sibling sub-makes each sit inside their own directory lines
# The checker follows the directory lines as an editor does and compares
# the directory each compiler-style error line names with the current one.
### file: Makefile
all: a b
a b: ; $(MAKE) -C $@
.PHONY: all a b
### file: rules.mk
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
dir := $(notdir $(CURDIR))
other := $(if $(filter a,$(dir)),b,a)
all: one two
one two:
	@echo "$@.c:1: error: in $(dir)"; touch ../m.$(dir).$@; \
	 $(call await,[ -e ../m.$(other).$@ ]); echo "$@.c:2: error: in $(dir)"; exit 1
### file: a/Makefile
include ../rules.mk
### file: b/Makefile
include ../rules.mk
### file: check.awk
/Entering directory/ { d = $0; sub(/.*`/, "", d); sub(/'.*/, "", d); sub(/.*\//, "", d); stack[++n] = d; next }
/Leaving directory/ { n--; next }
/: error: in / { if ($NF == stack[n]) good++; else print "misplaced: " $0 " under " stack[n] }
END { print good " errors in place" }
### run: make -j4 -k -O > log 2>&1; echo "status $?"; awk -f check.awk log
### stdout
status 2
8 errors in place
### case: an interrupted run still writes out what its jobs printed
# The interrupt reaches the running job too, which dies of it.
### file: Makefile
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 400 ] || { echo "gave up: $(1)"; break; }; sleep 0.05; done
all: a b
a:
	@echo captured a; $(call await,grep -q 'captured b' out); kill -INT $$PPID; exec sleep 10
b:
	@echo captured b
### run: make -j2 -O > out; echo "status $?"; cat out
### stdout
status 130
captured b
captured a
### stderr
make: *** [a] Interrupt
### case: the setting reaches sub-makes through MAKEFLAGS
### file: Makefile
all: ; @$(MAKE) -f sub.mk
### file: sub.mk
all: ; @echo '[$(filter-out --sync-lock=% --jobserver-fds=% --jobserver-auth=%,$(MAKEFLAGS))]'
### run: for o in -O -Otarget -Oline -Orecurse -Onone --output-sync --output-sync=line '-j2 -Orecurse'; do make $o | grep -v directory; done
### stdout
[wO]
[wO]
[w --output-sync=line]
[w --output-sync=recurse]
[w]
[wO]
[w --output-sync=line]
[-w --output-sync=recurse - -j]
### case: an unknown type is fatal and names the accepted ones
### file: Makefile
all: ; @echo made
### run: make -Oall; echo "status $?"; MAKEFLAGS=--output-sync=some make; echo "status $?"
### stdout
status 2
status 2
### stderr
make: *** unknown output-sync type `all'; choose none, line, target or recurse.  Stop.
make: *** unknown output-sync type `some'; choose none, line, target or recurse.  Stop.
### case: without temporary files the jobs run unsynchronised after one warning
### file: Makefile
all: a b c
a b c: ; @echo $@ done
### env: TMPDIR=missing
### run: make -j3 -O | sort
### stdout
a done
b done
c done
### stderr
make: warning: cannot create a temporary file in `missing/' to synchronise output: No such file or directory
### case: with a relative TMPDIR a sub-make elsewhere still finds the lock
### file: Makefile
all: ; @$(MAKE) -s -C sub
### file: sub/Makefile
all: a b
a b: ; @echo $@
### dir: tmp
### dir: sub/tmp
### env: TMPDIR=tmp
### run: make -j2 -O | sort
### stdout
a
b
### case: every make of the tree writes its blocks under the one lock
# A sub-make that made a lock of its own would let its blocks cut into its
# siblings' ones; each make names the lock it uses to its own recipes.
### file: Makefile
all: a b
a b: ; @echo '$(filter --sync-lock=%,$(MAKEFLAGS))' > top.$@; $(MAKE) -s -C $@
.PHONY: all a b
### file: a/Makefile
all: one two
one two: ; @echo '$(filter --sync-lock=%,$(MAKEFLAGS))' > ../$(notdir $(CURDIR)).$@; $(MAKE) -s -f ../leaf.mk
### file: b/Makefile
include ../a/Makefile
### file: leaf.mk
all: ; @echo '$(filter --sync-lock=%,$(MAKEFLAGS))' >> ../leaf
### run: make -j4 -O; cat top.* a.* b.* leaf | sort | uniq -c | sed 's/--sync-lock=.*/LOCK/'; grep -c . leaf
### stdout
     10 LOCK
4
### case: with -w each block is wrapped in the directory lines
### file: Makefile
all: a
a: ; @echo in a
### run: make -j2 -O -w
### stdout
make: Entering directory `{{TMP}}'
in a
make: Leaving directory `{{TMP}}'
### case: terminals are named to the jobs through MAKE_TERMOUT and MAKE_TERMERR
### file: Makefile
all: a b
a b: ; @echo $@ out=$${MAKE_TERMOUT:+tty} err=$${MAKE_TERMERR:+tty}
### run: script -qec 'make -j2 -O a' /dev/null | tr -d '\r'; script -qec 'make -j2 -O b 2>/dev/null' /dev/null | tr -d '\r'; make -j2 -O a; script -qec 'make -j2 a' /dev/null | tr -d '\r'
### stdout
a out=tty err=tty
b out=tty err=
a out= err=
a out= err=
### case: the dump, MAKEFLAGS and .FEATURES show the setting
### file: Makefile
all: ; @:
### run: make -p -j2 -Oline | grep -c 'MAKEFLAGS = .*--output-sync=line'; make -p | grep '^.FEATURES' | grep -o output-sync
### stdout
1
output-sync
