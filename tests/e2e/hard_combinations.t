# Combinations of features that meet in one run: fatal signals across
# recursion levels, the job pool across restarts, a makefile read from
# standard input, in-place rebuilds of files found along the search path,
# -k and the no-run switches through sub-makes, and the directory lines.
#
# Signals reach the whole tree the way an interrupt from a terminal does:
# setsid puts the run in a process group of its own, and a recipe signals
# that group with kill 0 once the other recipes are known to be running.
# (timeout alone would pass the signal on a second time, and a second
# interrupt may end a process before it has reported its children.) The
# "*** [x] Interrupt" lines are left out: when the main loop's wait has just
# collected the killed recipe as the signal arrives, the handler finds no
# process left to report, so those lines come or not by timing.
# A recipe that would outlive the interrupt writes a marker after its
# sleep; the marker must never appear.
### case: an interrupt to the whole group deletes the half-made targets of both levels
# Each level writes its messages to a file of its own: the processes stop at
# the same moment and their lines would interleave on one descriptor.
### file: Makefile
top:
	@echo partial > $@
	@exec $(MAKE) -C sub 2>sub.err
### file: sub/Makefile
t2:
	@echo partial > $@; $(STOP) sleep 0.3; touch ../marker; echo done > $@
### run: ulimit -c 0; timeout 60 setsid -w make STOP='kill -INT 0;' 2>err >out; echo "status $?"; sleep 0.6; ls . sub; cat out; grep -v '] Interrupt$' err; grep -v '] Interrupt$' sub.err; timeout 60 make -s; echo "status $?"; cat top sub/t2
### stdout
status 130
.:
Makefile
err
out
sub
sub.err

sub:
Makefile
make[1]: Entering directory `{{TMP}}/sub'
make: *** Deleting file `top'
make[1]: *** Deleting file `t2'
status 0
partial
done
### case: an interrupt to the whole group under -j4 deletes every running target at both levels
### file: Makefile
all: top1 top2
top1 top2:
	@echo partial > $@
	@exec $(MAKE) -s -C $(subst top,d,$@) 2>$@.err
### file: job.mk
me = $(notdir $(CURDIR))$@
all: a b
a b:
	@echo partial > $@; n=0; \
	 while [ $$(ls ../d1 ../d2 | grep -c '^[ab]$$') -lt 4 ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 if [ $(me) = d1a ]; then $(STOP) :; fi; sleep 0.3; touch ../marker.$(me); echo done > $@
### run: ulimit -c 0; mkdir d1 d2; cp job.mk d1/Makefile; cp job.mk d2/Makefile; timeout 60 setsid -w make -j4 STOP='kill -INT 0;' 2>err; echo "status $?"; sleep 0.6; ls; grep -v '] Interrupt$' err | LC_ALL=C sort; grep -v '] Interrupt$' top1.err | LC_ALL=C sort; grep -v '] Interrupt$' top2.err | LC_ALL=C sort; ls d1 d2; timeout 60 make -j4; echo "status $?"; cat d1/a d2/b; ls marker.* | wc -l
### stdout
status 130
Makefile
d1
d2
err
job.mk
top1.err
top2.err
make: *** Deleting file `top1'
make: *** Deleting file `top2'
make[1]: *** Deleting file `a'
make[1]: *** Deleting file `b'
make[1]: *** Deleting file `a'
make[1]: *** Deleting file `b'
d1:
Makefile

d2:
Makefile
status 0
done
done
4
### case: SIGTERM to the top level alone is passed down through the sub-make to its recipe
# The sub-make's recipe signals the top level (its parent's parent), which
# passes SIGTERM to the sub-make it runs directly, which passes it on in turn.
### file: Makefile
top:
	@echo partial > $@
	@exec $(MAKE) -s -C sub 2>sub.err
### file: sub/Makefile
t2:
	@echo partial > $@; $(STOP) sleep 0.3; touch ../marker; echo done > $@
### run: timeout 60 make STOP='kill -TERM $$(awk "{print \$$4}" /proc/$$PPID/stat);'; echo "status $?"; sleep 0.6; ls . sub; cat sub.err; timeout 60 make -s; echo "status $?"; cat sub/t2
### stdout
status 143
.:
Makefile
sub
sub.err

sub:
Makefile
make[1]: *** [t2] Terminated
make[1]: *** Deleting file `t2'
status 0
done
### stderr
make: *** [top] Terminated
make: *** Deleting file `top'
Terminated
### case: SIGQUIT to the whole group ends both levels with status 1 after their clean-up
### file: Makefile
top:
	@echo partial > $@
	@exec $(MAKE) -s -C sub 2>sub.err
### file: sub/Makefile
t2:
	@echo partial > $@; kill -QUIT 0; sleep 0.3; touch ../marker
### run: ulimit -c 0; timeout 60 setsid -w make 2>err; echo "status $?"; sleep 0.6; ls . sub; grep Deleting err sub.err
### stdout
status 1
.:
Makefile
err
sub
sub.err

sub:
Makefile
err:make: *** Deleting file `top'
sub.err:make[1]: *** Deleting file `t2'
### case: after a restart under -j4 the sub-makes share four slots again, and none is lost
# Job-pool cases count concurrency from the recipes: each job adds an entry
# to running/ and waits (at most 20 s) until the number of entries the pool
# allows is reached, or an earlier job has seen it; the largest count seen
# is printed. A pool that lost slots makes the jobs wait out the limit and
# report a smaller count.
### file: Makefile
include gen.mk
all: d1 d2 d3
	@echo restarts=$(MAKE_RESTARTS) gen=$(GEN); sort -n counts | tail -1
d1 d2 d3:
	@$(MAKE) -s -C $@
.PHONY: all d1 d2 d3
gen.mk:
	@echo 'GEN = yes' > $@
### file: job.mk
all: x y
x y:
	@touch ../running/$(notdir $(CURDIR))$@; n=0; \
	 while [ $$(ls ../running | wc -l) -lt 4 ] && [ ! -f ../seen ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls ../running | wc -l >> ../counts; [ $$(ls ../running | wc -l) -lt 4 ] || touch ../seen; \
	 rm ../running/$(notdir $(CURDIR))$@
### dir: running
### run: for d in d1 d2 d3; do mkdir $d; cp job.mk $d/Makefile; done; timeout 120 make -j4; echo "status $?"; wc -l < counts
### stdout
restarts=1 gen=yes
4
status 0
6
### stderr
Makefile:1: gen.mk: No such file or directory
### case: a sub-make that restarts itself keeps the pool of the top level
### file: Makefile
all: ; @$(MAKE) -s -C sub; sort -n counts | tail -1
### file: sub/Makefile
include gen.mk
all: x y z
	@echo sub restarts=$(MAKE_RESTARTS) gen=$(GEN)
x y z:
	@touch ../running/$@; n=0; \
	 while [ $$(ls ../running | wc -l) -lt 3 ] && [ ! -f ../seen ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls ../running | wc -l >> ../counts; [ $$(ls ../running | wc -l) -lt 3 ] || touch ../seen; \
	 rm ../running/$@
gen.mk:
	@echo 'GEN = yes' > $@
### dir: running
### run: timeout 120 make -j3; echo "status $?"
### stdout
sub restarts=1 gen=yes
3
status 0
### stderr
Makefile:1: gen.mk: No such file or directory
### case: a load limit that is never reached holds nothing back, through a sub-make and a restart
### file: Makefile
include gen.mk
all: ; @$(MAKE) -s -C sub; sort -n counts | tail -1
gen.mk:
	@echo 'GEN = yes' > $@
### file: sub/Makefile
all: x y z
	@echo '$(findstring l 1000,$(MAKEFLAGS))'
x y z:
	@touch ../running/$@; n=0; \
	 while [ $$(ls ../running | wc -l) -lt 3 ] && [ ! -f ../seen ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls ../running | wc -l >> ../counts; [ $$(ls ../running | wc -l) -lt 3 ] || touch ../seen; \
	 rm ../running/$@
### dir: running
### run: timeout 120 make -j3 -l 1000; echo "status $?"
### stdout
l 1000
3
status 0
### stderr
Makefile:1: gen.mk: No such file or directory
### case: a makefile from standard input survives a restart as its temporary copy
# The restarted run is told the copy's name and that it is old; it does not
# know the copy came from standard input, so the copy stays behind. A run
# without a restart removes its copy.
### file: main.mk
include gen.mk
all: ; @echo restarts=$(MAKE_RESTARTS) gen=$(GEN) list=$(patsubst Ym%,YmXXXXXX,$(notdir $(MAKEFILE_LIST)))
gen.mk: ; @echo 'GEN = yes' > $@
### run: mkdir tmp; TMPDIR=$PWD/tmp make -f - --debug=m all < main.mk | grep '^Re-exec\|^restarts'; echo "status $?"; ls tmp | sed 's/^Ym....../YmXXXXXX/'; rm tmp/*; TMPDIR=$PWD/tmp make -f - < main.mk; ls tmp | wc -l
### stdout
Re-executing[1]: make -f {{TMP}}/tmp/Ym{{*}} --debug=m all -o{{TMP}}/tmp/Ym{{*}}
restarts=1 gen=yes list=YmXXXXXX gen.mk
status 0
YmXXXXXX
restarts= gen=yes list=YmXXXXXX gen.mk
0
### stderr
{{TMP}}/tmp/Ym{{*}}:1: gen.mk: No such file or directory
### case: a makefile from standard input runs a sub-make fed by a pipe; its own copy is gone by then
# The copy is removed once the makefiles are up to date, before any goal's
# recipe runs, so a sub-make cannot read it again.
### file: main.mk
all: one two
one: ; @cat sub.mk | $(MAKE) -s -C sub -f - X=1
two: ; @test -f $(firstword $(MAKEFILE_LIST)) || echo copy already removed
### file: sub.mk
all: ; @echo sub from a pipe X=$(X) at level $(MAKELEVEL) in $(notdir $(CURDIR))
### dir: sub
### run: mkdir tmp; TMPDIR=$PWD/tmp timeout 60 make -j2 -f - < main.mk | sort; ls tmp | wc -l
### stdout
copy already removed
sub from a pipe X=1 at level 1 in sub
0
### case: targets found along VPATH in a GPATH directory are rebuilt in place, others here
### file: Makefile
VPATH = src obj
GPATH = src obj
all: prog.o lib.o other.o
	@echo all: $^
prog.o: prog.c ; @echo explicit $@ from $<; cp $< $@
%.o: %.c ; @echo implicit $@ from $<; cp $< $@
### file: src/prog.c
### file: src/lib.c
### file: src/other.c
### file: obj/prog.o mtime=-100
### file: src/lib.o mtime=-100
### run: make; ls . src obj; echo second; make; echo without GPATH; touch -d '-1 hour' obj/prog.o; make GPATH=; ls
### stdout
explicit obj/prog.o from src/prog.c
implicit src/lib.o from src/lib.c
implicit other.o from src/other.c
all: obj/prog.o src/lib.o other.o
.:
Makefile
obj
other.o
src

obj:
prog.o

src:
lib.c
lib.o
other.c
prog.c
second
all: obj/prog.o src/lib.o other.o
without GPATH
explicit prog.o from src/prog.c
all: prog.o src/lib.o other.o
Makefile
obj
other.o
prog.o
src
### case: -k -j3 with failures at three levels reports each level and every exit status
# Each level writes its messages to a file of its own (see above); within a
# level the order of the lines follows the order in which jobs end.
### file: Makefile
.PHONY: all d1 d2 top-fail ok
all: d1 d2 top-fail ok ; @echo not reached
d1 d2: ; @$(MAKE) -s -C $@ 2>$@.err || { s=$$?; echo "$@ exited $$s" >> st; exit $$s; }
top-fail: ; @exit 3
ok: ; @echo top ok
### file: d1/Makefile
.PHONY: all x e ok
all: x e ok ; @echo not reached in d1
x: ; @exit 4
e: ; @$(MAKE) -C e 2>e.err || { s=$$?; echo "e exited $$s" >> ../st; exit $$s; }
ok: ; @echo d1 ok
### file: d1/e/Makefile
all: y ok ; @echo not reached in e
y: ; @exit 5
ok: ; @echo e ok
### file: d2/Makefile
all: ; @echo d2 ok
### run: timeout 60 make -k -j3 >out 2>err; echo "status $?"; LC_ALL=C sort out; LC_ALL=C sort err; echo; LC_ALL=C sort d1.err; echo; cat d1/e.err; echo; LC_ALL=C sort st
### stdout
status 2
d1 ok
d2 ok
e ok
top ok
make: *** [d1] Error 2
make: *** [top-fail] Error 3
make: Target `all' not remade because of errors.

make[1]: *** [e] Error 2
make[1]: *** [x] Error 4
make[1]: Target `all' not remade because of errors.

make[2]: *** [y] Error 5
make[2]: Target `all' not remade because of errors.

d1 exited 2
e exited 2
### case: -n, -q and -t through plus-marked sub-makes of phony sub-directory targets
# The sub-directories exist as files of the same names: only .PHONY makes
# their recipes run. A plus line inside a sub-make runs under -n and -t too.
### file: Makefile
SUBDIRS = a b
.PHONY: all $(SUBDIRS)
all: $(SUBDIRS) top.out
$(SUBDIRS):
	+$(MAKE) -C $@
top.out: ; echo top > $@
### file: a/Makefile
out: ; echo a > $@
### file: b/Makefile
out:
	echo b > $@
	+echo plus line ran >> log
### run: make -n; echo "n $?"; ls a b; make -q; echo "q $?"; make -t; echo "t $?"; ls a b; cat b/log; wc -c < top.out; make -q; echo "q $?"; make -n -s; echo "n $?"
### stdout
make -C a
make[1]: Entering directory `{{TMP}}/a'
echo a > out
make[1]: Leaving directory `{{TMP}}/a'
make -C b
make[1]: Entering directory `{{TMP}}/b'
echo b > out
echo plus line ran >> log
make[1]: Leaving directory `{{TMP}}/b'
echo top > top.out
n 0
a:
Makefile

b:
Makefile
log
make -C a
q 2
make -C a
make[1]: Entering directory `{{TMP}}/a'
touch out
make[1]: Leaving directory `{{TMP}}/a'
make -C b
make[1]: Entering directory `{{TMP}}/b'
echo plus line ran >> log
touch out
make[1]: Leaving directory `{{TMP}}/b'
touch top.out
t 0
a:
Makefile
out

b:
Makefile
log
out
plus line ran
plus line ran
0
make -C a
make -C b
q 0
make -C a
make -C b
n 0
### stderr
make: *** [a] Error 1
### case: directory lines of -w, -s and --no-print-directory across levels and restarts
# A restart prints the leaving line (when an entering line was printed) and
# the new run enters again; the sub-make restarts too, at its own level.
### file: Makefile
include gen.mk
all: ; $(MAKE) -C sub
gen.mk: ; echo 'GEN = yes' > $@
### file: sub/Makefile
include gen.mk
all: ; @echo sub $(GEN) restarts=$(MAKE_RESTARTS)
gen.mk: ; echo 'GEN = yes' > $@
### run: for o in -w "-s -w" --no-print-directory "-w --no-print-directory" "" -s; do echo "== $o"; rm -f gen.mk sub/gen.mk; make $o 2>&1; done; echo "== -C"; rm -f sub/gen.mk; make -C sub 2>&1; rm -f sub/gen.mk; echo "== -C -s"; make -s -C sub 2>&1
### stdout
== -w
make: Entering directory `{{TMP}}'
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make: Leaving directory `{{TMP}}'
make: Entering directory `{{TMP}}'
make -C sub
make[1]: Entering directory `{{TMP}}/sub'
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make[1]: Leaving directory `{{TMP}}/sub'
make[1]: Entering directory `{{TMP}}/sub'
sub yes restarts=1
make[1]: Leaving directory `{{TMP}}/sub'
make: Leaving directory `{{TMP}}'
== -s -w
make: Entering directory `{{TMP}}'
Makefile:1: gen.mk: No such file or directory
make: Leaving directory `{{TMP}}'
make: Entering directory `{{TMP}}'
make[1]: Entering directory `{{TMP}}/sub'
Makefile:1: gen.mk: No such file or directory
make[1]: Leaving directory `{{TMP}}/sub'
make[1]: Entering directory `{{TMP}}/sub'
sub yes restarts=1
make[1]: Leaving directory `{{TMP}}/sub'
make: Leaving directory `{{TMP}}'
== --no-print-directory
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make -C sub
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
sub yes restarts=1
== -w --no-print-directory
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make -C sub
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
sub yes restarts=1
== 
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make -C sub
make[1]: Entering directory `{{TMP}}/sub'
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make[1]: Leaving directory `{{TMP}}/sub'
make[1]: Entering directory `{{TMP}}/sub'
sub yes restarts=1
make[1]: Leaving directory `{{TMP}}/sub'
== -s
Makefile:1: gen.mk: No such file or directory
Makefile:1: gen.mk: No such file or directory
sub yes restarts=1
== -C
make: Entering directory `{{TMP}}/sub'
Makefile:1: gen.mk: No such file or directory
echo 'GEN = yes' > gen.mk
make: Leaving directory `{{TMP}}/sub'
make: Entering directory `{{TMP}}/sub'
sub yes restarts=1
make: Leaving directory `{{TMP}}/sub'
== -C -s
Makefile:1: gen.mk: No such file or directory
sub yes restarts=1
### case: an interrupt while the sub-makes wait for a job token under -j2
# The two sub-makes hold both slots; each waits in the pool for a token for
# its second job when the group is interrupted, so b is never started.
### file: Makefile
all: d1 d2
d1 d2: ; @$(MAKE) -s -C $@ 2>$@.err
.PHONY: all d1 d2
### file: job.mk
me = $(notdir $(CURDIR))
all: a b
a:
	@echo partial > $@; n=0; \
	 while { [ ! -f ../d1/a ] || [ ! -f ../d2/a ]; } && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 if [ $(me) = d1 ]; then $(STOP) :; fi; sleep 0.3; touch ../marker.$(me); echo done > $@
b: ; @echo done > $@; touch ../marker.b.$(me)
### run: ulimit -c 0; mkdir d1 d2; cp job.mk d1/Makefile; cp job.mk d2/Makefile; timeout 60 setsid -w make -j2 STOP='kill -INT 0;' 2>err; echo "status $?"; sleep 0.6; ls . d1 d2; grep -v '] Interrupt$' err d1.err d2.err; timeout 60 make -j2; echo "status $?"; cat d1/a d1/b d2/a d2/b; ls marker.* | wc -l
### stdout
status 130
.:
Makefile
d1
d1.err
d2
d2.err
err
job.mk

d1:
Makefile

d2:
Makefile
d1.err:make[1]: *** Deleting file `a'
d2.err:make[1]: *** Deleting file `a'
status 0
done
done
done
done
4
