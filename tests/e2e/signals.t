# Fatal signals: the targets being made are deleted, intermediates removed,
# and the program ends by the same signal.
#
# A recipe run through the shell has the program as its parent, so it can
# signal it with kill ... $PPID. The program passes an interrupt, hangup or
# termination on to the recipes and deletes their targets only once they
# have ended.
### case: an interrupt deletes the target the recipe has written
### file: Makefile
t:
	@echo partial > $@; kill -INT $$PPID; sleep 0.2; echo recipe ended
### run: make; echo "status $?"; ls
### stdout
status 130
Makefile
### stderr
make: *** [t] Interrupt
make: *** Deleting file `t'
### case: an untouched target is left alone
### file: Makefile
t: dep
	@kill -INT $$PPID; sleep 0.2
### file: t mtime=-10
old
### file: dep
### run: make; echo "status $?"; cat t
### stdout
status 130
old
### stderr
make: *** [t] Interrupt
### case: precious and phony targets are never deleted
### file: Makefile
.PRECIOUS: p
p:
	@echo partial > $@; kill -INT $$PPID; sleep 0.2
.PHONY: f
f:
	@echo partial > $@; kill -INT $$PPID; sleep 0.2
### run: make p; echo "status $?"; make f; echo "status $?"; ls
### stdout
status 130
status 130
Makefile
f
p
### stderr
make: *** [p] Interrupt
make: *** [f] Interrupt
### case: SIGTERM is passed on to the running recipes
### file: Makefile
t:
	@echo partial > $@; kill -TERM $$PPID; exec sleep 30
### run: make; echo "status $?"; ls
### stdout
status 143
Makefile
### stderr contains
make: *** [t] Terminated
make: *** Deleting file `t'
### case: SIGQUIT ends the run with status 1 after the clean-up
### file: Makefile
t:
	@echo partial > $@; kill -QUIT $$PPID; sleep 0.2
### run: make; echo "status $?"; ls
### stdout
status 1
Makefile
### stderr
make: *** Deleting file `t'
### case: the other targets of a multi-target pattern rule name the main one
### file: Makefile
%.x %.y:
	@touch $*.x $*.y; kill -INT $$PPID; sleep 0.2
### run: make a.x; echo "status $?"; ls
### stdout
status 130
Makefile
### stderr
make: *** [a.x] Interrupt
make: *** Deleting file `a.x'
make: *** [a.x] Deleting file `a.y'
### case: an interrupt under -j deletes the targets of every running recipe
### file: Makefile
all: a b
a:
	@echo partial > $@; while [ ! -f b ]; do sleep 0.05; done; kill -INT $$PPID; sleep 0.2
b:
	@echo partial > $@; sleep 0.5
### run: make -j2; echo "status $?"; ls
### stdout
status 130
Makefile
### stderr contains
make: *** Deleting file `{{*}}'
make: *** Deleting file `{{*}}'
### case: an interrupt of the whole group reports every recipe it stopped
# The recipes die at the same moment as the interrupt reaches make: a
# process collected just before the handler ran must still get its line.
### file: Makefile
all: a b
a b: ; @echo $@; touch $@.on; sleep 5
### run: for i in 1 2 3 4 5 6 7 8 9 10; do rm -f *.on; setsid env --default-signal=INT make -j2 >out 2>err & n=0; until [ -e a.on ] && [ -e b.on ] || [ $n -gt 200 ]; do sleep 0.02; n=$((n+1)); done; sleep 0.1; kill -INT -$!; wait $!; echo "status $?"; LC_ALL=C sort out err; done | sort | uniq -c
### stdout
     10 a
     10 b
     10 make: *** [a] Interrupt
     10 make: *** [b] Interrupt
     10 status 130
### case: intermediate files made so far are removed
### file: Makefile
all: x.final
%.final: %.mid
	@echo partial > $@; kill -INT $$PPID; sleep 0.2
%.mid: %.src
	@cp $< $@
### file: x.src
### run: make; echo "status $?"; ls
### stdout
status 130
Makefile
x.src
### stderr
make: *** [x.final] Interrupt
make: *** Deleting file `x.final'
make: *** Deleting intermediate file `x.mid'
### case: a signal sent to the program alone stops the recipe before its target is deleted
# As a supervisor does: only the program's own pid gets the signal. The
# recipe must not go on writing after the deletion. (A background job of a
# shell without job control ignores interrupts: env gives it the default.)
### file: Makefile
out:
	@echo start > $@; sleep 1; echo end >> $@
### run: for sig in INT HUP TERM; do rm -f out; env --default-signal=$sig make & pid=$!; while [ ! -s out ]; do sleep 0.01; done; kill -$sig $pid; wait $pid; echo "$sig status $?"; sleep 1.2; if [ -e out ]; then echo out is left; fi; done
### stdout
INT status 130
HUP status 129
TERM status 143
### stderr contains
make: *** [out] Interrupt
make: *** Deleting file `out'
make: *** [out] Hangup
make: *** Deleting file `out'
make: *** [out] Terminated
make: *** Deleting file `out'
### case: a recipe that outlives the signal has its finished target deleted after it
### file: Makefile
out:
	@trap 'echo end >> $@; echo recipe ended; exit 0' HUP; echo start > $@; kill -HUP $$PPID; sleep 5 & wait
### run: make; echo "status $?"; ls
### stdout
recipe ended
status 129
Makefile
### stderr contains
make: *** Deleting file `out'
