# Failing recipes: error lines, statuses, -i, -k, .IGNORE, .DELETE_ON_ERROR.
### case: a failing line stops the recipe and the run
### file: Makefile
all: t
	@echo not reached
t:
	@echo before
	@exit 3
	@echo after
### run: make
### stdout
before
### stderr
make: *** [t] Error 3
### status: 2
### case: a - line fails without stopping the recipe
### file: Makefile
all:
	-@false
	@echo went on
### run: make; echo ---; make -s
### stdout
went on
---
went on
### stderr
make: [all] Error 1 (ignored)
### case: -i and .IGNORE ignore every failure
### file: Makefile
all: ign
	@false
	@echo all done
.IGNORE: ign
ign:
	@exit 4
### run: make -i; echo "status $?"; make; echo "status $?"
### stdout
all done
status 0
status 2
### stderr
make: [ign] Error 4 (ignored)
make: [all] Error 1 (ignored)
make: [ign] Error 4 (ignored)
make: *** [all] Error 1
### case: -k goes on with other targets and still fails
### file: Makefile
all: bad good
bad:
	@false
good:
	@echo good made
### run: make -k; echo "status $?"
### stdout
good made
status 2
### stderr
make: *** [bad] Error 1
make: Target `all' not remade because of errors.
### case: a target killed by a signal is deleted
### file: Makefile
t:
	@echo partial > $@; kill -TERM $$$$
### run: make; echo "status $?"; ls
### stdout
status 2
Makefile
### stderr
make: *** [t] Terminated
make: *** Deleting file `t'
### case: a failed target is kept unless .DELETE_ON_ERROR is a target
### file: Makefile
t:
	@echo partial > $@; false
### file: del.mk
.DELETE_ON_ERROR:
t:
	@echo partial > $@; false
### run: make; ls; rm t; make -f del.mk; ls
### stdout
Makefile
del.mk
t
Makefile
del.mk
### stderr
make: *** [t] Error 1
make: *** [t] Error 1
make: *** Deleting file `t'
### status: 0
### case: a precious or unchanged target survives .DELETE_ON_ERROR
### file: Makefile
.DELETE_ON_ERROR:
.PRECIOUS: p
all: p u
p:
	@echo new > $@; false
u: dep
	@false
### file: u mtime=-10
old
### file: dep
### run: make -k; cat u
### stdout
old
### stderr
make: *** [p] Error 1
make: *** [u] Error 1
make: Target `all' not remade because of errors.
### status: 0
### case: a missing target without a rule
### file: Makefile
all: nothere
	@echo no
### run: make
### stderr
make: *** No rule to make target `nothere', needed by `all'.  Stop.
### status: 2
