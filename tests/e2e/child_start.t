# How children start: the program search, what a child inherits, and the
# reports of programs that cannot run.
### case: the search passes over files that cannot run and finds the next one
### file: no/tool mode=644
echo not executable
### file: yes/tool mode=755
#!/bin/sh
echo "second tool $*"
### file: Makefile
all: ; @tool a b
### run: PATH=$PWD/no:$PWD/nodir:$PWD/yes:$PATH make
### stdout
second tool a b
### case: only a file that cannot run: permission denied, status 127
### file: no/tool mode=644
echo not executable
### file: Makefile
all: ; @tool a b
### run: PATH=$PWD/no:$PATH make
### stderr
make: execvp: tool: Permission denied
make: *** [all] Error 127
### status: 2
### case: an empty element of PATH is the current directory, and order counts
### file: here mode=755
#!/bin/sh
echo here from cwd
### file: bin/here mode=755
#!/bin/sh
echo here from bin
### file: Makefile
all: ; @here
### run: PATH=/nonexistent::$PWD/bin:$PATH make; PATH=$PWD/bin::$PATH make
### stdout
here from cwd
here from bin
### case: the PATH of the recipe's environment is the one searched
### file: bin/tool mode=755
#!/bin/sh
echo tool from the makefile path
### file: Makefile
export PATH := $(CURDIR)/bin:$(PATH)
all: ; @tool
### run: make
### stdout
tool from the makefile path
### case: a script without #! whose SHELL is missing
### file: noshebang mode=755
echo plain shell
### file: Makefile
all: ; @./noshebang
### run: SHELL=/nonexistent/sh make
### stderr
make: /nonexistent/sh: Shell program not found
make: *** [all] Error 127
### status: 2
### case: a missing program in $(shell) is reported once and expands to nothing
### file: Makefile
X := [$(shell no-such-program-here x)]
all: ; @echo '$(X)'
### run: make
### stdout
[]
### stderr
make: no-such-program-here: Command not found
### case: the job-slot pipe reaches recursive lines only
### file: Makefile
fds = $$(echo "$$MAKEFLAGS" | sed -n 's/.*--jobserver-fds=\([0-9]*\),\([0-9]*\).*/\1 \2/p')
check = for f in $(fds); do if [ -e /dev/fd/$$f ]; then echo "$1 has $$f"; else echo "$1 lacks $$f"; fi; done
all: a b
a: ; @$(call check,plain) | sed 's/[0-9]*$$/N/'
b: ; +@$(call check,recursive) | sed 's/[0-9]*$$/N/'
### run: make -j2 | LC_ALL=C sort
### stdout
plain lacks N
plain lacks N
recursive has N
recursive has N
### case: children start with no signal blocked, keep ignored signals, and get the original stack limit
### file: Makefile
all:
	@grep SigBlk /proc/self/status
	@ign=$$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status); echo "USR2 ignored $$(( 0x$$ign >> 11 & 1 ))"
	@ulimit -s
### run: ulimit -s 4096 2>/dev/null || { echo skip; exit 0; }; trap '' USR2; make -j2
### stdout
SigBlk:	0000000000000000
USR2 ignored 1
4096
