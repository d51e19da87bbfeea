# The shell function: captured output, newline folding, failures.
### case: interior newlines become spaces and trailing ones vanish
### file: Makefile
$(info [$(shell printf 'a\nb\n\n')])
$(info [$(shell printf 'a  ')])
$(info [$(shell printf 'a\r\nb\r\n')])
$(info [$(shell true)] [$(shell )])
all: ; @:
### run: make
### stdout
[a b]
[a  ]
[a b]
[] []
### case: large output is returned whole
### file: Makefile
out := $(shell i=0; while [ $$i -lt 3000 ]; do echo line$$i; i=$$((i+1)); done)
$(info $(words $(out)) $(firstword $(out)) $(lastword $(out)))
$(info $(word 1234,$(out)))
all: ; @:
### run: make
### stdout
3000 line0 line2999
line1233
### case: only standard output is captured
### file: Makefile
x := $(shell echo out; echo err >&2)
$(info [$(x)])
all: ; @:
### run: make
### stdout
[out]
### stderr
err
### case: a failing command still yields what it printed
### file: Makefile
x := $(shell echo partial; exit 3)
$(info [$(x)])
all: ; @echo done
### run: make
### stdout
[partial]
done
### case: a command that cannot be found yields nothing and the run goes on
### file: Makefile
x := $(shell no-such-command-here-xyz)
$(info [$(x)])
all: ; @:
### run: make
### stdout
[]
### stderr contains
{{*}}no-such-command-here-xyz{{*}}
### case: a failing system call is reported at the makefile position alone
### file: Makefile
x := $(shell echo hi)
all: ; @echo '[$(x)]'
### run: exec 3<&- 4<&- 5<&-; ulimit -n 4; make
### stdout
[]
### stderr
Makefile:1: pipe: Too many open files
### case: the command sees the makefile's SHELL and the process environment
### env: FROM_ENV=yes
### file: Makefile
SHELL = /bin/sh
$(info [$(shell echo $$FROM_ENV)])
all: ; @:
### run: make
### stdout
[yes]
### case: shell inside a recipe runs while the recipe is expanded
### file: Makefile
all:
	@echo [$(shell echo inside)]
### run: make
### stdout
[inside]
### case: shell used while recipes run in parallel
### file: Makefile
all: a b
a: ; @sleep 0.2; echo a
b: ; @echo b $(shell echo sh)
### run: make -j2
### stdout contains
b sh
a
### case: standard input of the command is the program's own
### stdin
from stdin
### file: Makefile
$(info [$(shell cat)])
all: ; @:
### run: make
### stdout
[from stdin]

### case: .SHELLSTATUS is undefined before the first command
### file: Makefile
$(info [$(origin .SHELLSTATUS)])
x := $(shell true)
$(info [$(origin .SHELLSTATUS)])
all: ; @:
### run: make
### stdout
[undefined]
[override]

### case: .SHELLSTATUS holds the status of the last command, whatever the command line says
### file: Makefile
$(info [$(.SHELLSTATUS)])
$(info [$(shell true)$(.SHELLSTATUS)] $(flavor .SHELLSTATUS) $(origin .SHELLSTATUS))
$(info [$(shell false)$(.SHELLSTATUS)])
$(info [$(shell echo out; exit 4)] $(.SHELLSTATUS))
$(info [$(shell kill -TERM $$$$)$(.SHELLSTATUS)] [$(shell kill -KILL $$$$)$(.SHELLSTATUS)])
$(info [$(shell no-such-command-here)$(.SHELLSTATUS)])
x != echo a; exit 5
$(info [$(x)] $(.SHELLSTATUS))
$(info [$(shell )$(.SHELLSTATUS)])
all: ; @echo $(shell exit 6)$(.SHELLSTATUS)
### run: make .SHELLSTATUS=9 2>&1
### stdout
[9]
[0] simple override
[1]
[out] 4
[143] [137]
make: no-such-command-here: Command not found
[127]
[a] 5
[0]
6
