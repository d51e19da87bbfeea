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
### case: endless recursion through call stops with a message, also under a small hard stack limit
### file: Makefile
f = $(call f)
all: ; @echo $(call f)
### run: ulimit -Hs 8192 && make
### stderr
Makefile:1: *** recursion too deep in expansion of `f'.  Stop.
### status: 2
### case: deep but finite nesting and prerequisite chains work under a small hard stack limit
### file: gen.awk
BEGIN {
  s = ""
  for (i = 0; i < 10000; i++) s = s "$(if x,"
  s = s "deep"
  for (i = 0; i < 10000; i++) s = s ")"
  print "$(info " s ")"
  print "all: t0 ; @echo chain"
  for (i = 0; i < 100000; i++) printf "t%d: t%d\n", i, i + 1
  print "t100000:"
}
### run: awk -f gen.awk > deep.mk && ulimit -Hs 8192 && make -r -f deep.mk
### stdout
deep
chain
### timeout: 120
### case: memory stays linear in the nesting of strip and foreach
### file: gen.awk
function nest(open, n,    s, i) {
  for (i = 0; i < n; i++) s = s open
  s = s "x"
  for (i = 0; i < n; i++) s = s ")"
  return s
}
BEGIN {
  print "S := " nest("$(strip ", 8000)
  print "F := " nest("$(foreach v,a,", 8000)
  print "$(info $S $F)"
  print "$(info $(shell awk '/VmHWM/ { print ($$2 < 200000 ? \"small\" : \"large \" $$2) }' /proc/$$PPID/status))"
  print "all: ;"
}
### run: awk -f gen.awk > deep.mk && make -s -f deep.mk
### stdout
x x
small
### timeout: 120
### case: an include that is there but cannot be read ends the run after reading
### file: Makefile
include unreadable.mk
-include unreadable.mk
$(info still read)
all: ; @echo not reached
### file: unreadable.mk
x = 1
### file: nobody.sh
# Root reads every file, so as root the case runs as the unprivileged user
# 65534 when it can reach the program; otherwise the include is a socket,
# which nobody can open as a file.
if [ "$(id -u)" != 0 ]; then
  exec make
elif setpriv --reuid=65534 --regid=65534 --clear-groups make --version >/dev/null 2>&1; then
  exec setpriv --reuid=65534 --regid=65534 --clear-groups make
fi
rm -f unreadable.mk
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("unreadable.mk")'
exec make
### run: chmod 000 unreadable.mk && chmod 755 .. && sh nobody.sh
### stdout
still read
### stderr
Makefile:1: unreadable.mk: {{*}}
### status: 2
### case: a makefile that includes itself stops at a fixed depth
### file: Makefile
include self.mk
all: ; @echo not reached
### file: self.mk
include self.mk
### run: make
### stderr
self.mk:1: *** makefiles included more than 200 deep at `self.mk'.  Stop.
### status: 2
### case: a failure stays status 2 when standard output is full at exit, and a failed touch is a failure
### file: Makefile
all: ; @exit 1
/dev/full: ; @echo never
### run: make -p > /dev/full; echo "status $?"; make -t -B /dev/full; echo "status $?"
### stdout
status 2
touch /dev/full
status 2
### stderr
make: *** [all] Error 1
make: write error
make: touch: write: /dev/full: No space left on device
### case: an existing directory named as a prerequisite is up to date, not made from a suffix's record
### file: Makefile
OBJS = foo.o
all: ./ $(OBJS)
$(OBJS): | $(dir $(OBJS))
foo.o: ; @echo made $@
### run: make
### stdout
made foo.o
### case: $(info) output follows the directory line of its make
### file: sub/Makefile
$(info hello)
all: ; @echo recipe
### file: Makefile
all: ; @$(MAKE) -C sub
### run: make -C sub; make
### stdout
make: Entering directory `{{TMP}}/sub'
hello
recipe
make: Leaving directory `{{TMP}}/sub'
make[1]: Entering directory `{{TMP}}/sub'
hello
recipe
make[1]: Leaving directory `{{TMP}}/sub'
