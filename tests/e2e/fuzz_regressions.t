# Inputs found by the fuzzer (tests/fuzz) that once crashed, corrupted
# memory or hung, reduced to their core, with the outcome now expected.
### case: a job count larger than the token pipe holds does not block
### file: Makefile
all: a b
a b: ; @echo $@
### run: make -s -j4294967297 a && make -s -j100000 b
### stdout
a
b
### status: 0
### timeout: 20
### case: a pattern-specific line that defines nothing is malformed, like a target-specific one
### file: Makefile
%.o: define
all: ; @echo not reached
### run: make
### stderr
Makefile:1: *** Malformed target-specific variable definition.  Stop.
### status: 2
### case: a damaged archive whose name sizes exceed the file is read as no archive, without a huge buffer
### file: lib.a
!<arch>
//                                              9999999999`
a.o/
### file: lib2.a
!<arch>
#1/9999999999999                                2         `
a.o/
### file: Makefile
$(info [$(wildcard lib.a(*.o) lib2.a(*))])
all: lib.a(a.o) lib2.a(a.o) ; @echo $?
### run: make
### stdout
[lib.a(*.o) lib2.a(*)]
### stderr
make: *** No rule to make target `lib.a(a.o)', needed by `all'.  Stop.
### status: 2
### case: an eval inside a variable's own expansion that redefines or extends it leaves the text being read alone
### file: Makefile
S = a
S += $(eval S := changed)x
T = $(eval T += more)y
all: ; @echo "$(S)|$(T)|$(S)|$(T)"
### run: make
### stdout
a x|y|changed|y more
