# Crashes, unbounded resources and wrong statuses: each case once failed
# (a crash, an abort, a wrong status or lost output); the makefiles here
# are also seeds of the fuzzer.
### case: -p after a malformed pattern-specific definition dumps the database and fails
### file: Makefile
%: define
### run: make -p >dump; echo "status $?"; grep -c '^# Finished Make data base' dump
### stdout
status 2
1
### stderr
Makefile:1: *** Malformed target-specific variable definition.  Stop.
### case: -q -k with a goal out of date and a prerequisite nothing makes fails with 2
### file: Makefile
all: ok bad
ok: ; @echo
### run: make -q -k; echo "status $?"; make -p -q -k >dump; echo "status $?"; grep -c 'Failed to be updated' dump
### stdout
status 2
status 2
2
### stderr
make: *** No rule to make target `bad', needed by `all'.
make: *** No rule to make target `bad', needed by `all'.
