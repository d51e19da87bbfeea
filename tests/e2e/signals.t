# Fatal signals: the targets being made are deleted, intermediates removed,
# and the program ends by the same signal.
#
# A recipe run through the shell has the program as its parent, so it can
# signal it with kill ... $PPID.
### case: an interrupt deletes the target the recipe has written
### file: Makefile
t:
	@echo partial > $@; kill -INT $$PPID; sleep 0.2; echo recipe ended
### run: make; echo "status $?"; ls
### stdout
recipe ended
status 130
Makefile
### stderr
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
### case: SIGTERM is passed on to the running recipes
### file: Makefile
t:
	@echo partial > $@; kill -TERM $$PPID; exec sleep 30
### run: make; echo "status $?"; ls
### stdout
status 143
Makefile
### stderr contains
make: *** Deleting file `t'
make: *** [t] Terminated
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
make: *** Deleting file `x.final'
make: *** Deleting intermediate file `x.mid'
