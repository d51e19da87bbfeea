# MAKEFLAGS and MFLAGS as recipes see them, and MAKEFLAGS from the
# environment.
### case: single-letter switches in reverse table order
### file: Makefile
all: ; @echo '$(MAKEFLAGS)|$(MFLAGS)'
### run: make -k -s
### stdout
sk|-sk
### status: 0
### case: a long switch alone starts with a blank
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]|$(MFLAGS)'
### run: make --no-print-directory
### stdout
[ --no-print-directory]|- --no-print-directory
### status: 0
### case: a switch with an argument
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make -I inc
### stdout
I inc
### status: 0
### case: a command-line assignment alone
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make FOO=bar
### stdout
FOO=bar
### status: 0
### case: switches and a command-line assignment
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make -k FOO=bar
### stdout
k -- FOO=bar
### status: 0
### case: simple assignments keep their colon; blanks and dollars are escaped
### file: Makefile
all: ; @printf '%s\n' '$(MAKEFLAGS)'
### run: make 'A:=x y' 'B=$$z'
### stdout
B=$$$$z A:=x\ y
### status: 0
### case: --eval strings are passed on
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make -e --eval=X=1
### stdout
e --eval=X=1
### status: 0
### case: jobserver mode
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make -k -j4
### stdout
k --jobserver-fds={{*}},{{*}} --jobserver-auth={{*}},{{*}} -j
### status: 0
### case: -j without a number
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make -j
### stdout
j
### status: 0
### case: MAKEFLAGS from the environment without dashes
### env: MAKEFLAGS=ks
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make
### stdout
sk
### status: 0
### case: MAKEFLAGS from the environment with an assignment
### env: MAKEFLAGS=k -- FOO=bar
### file: Makefile
all: ; @echo '$(FOO) $(origin FOO) $(MAKEFLAGS)'
### run: make
### stdout
bar command line k -- FOO=bar
### status: 0
### case: -C and -f inside MAKEFLAGS have no effect
### env: MAKEFLAGS=-C nonexist -f nofile
### file: Makefile
all: ; @echo fine
### run: make
### stdout
fine
### status: 0
### case: a bad -j inside MAKEFLAGS is reported and the run goes on
### env: MAKEFLAGS=-j0
### file: Makefile
all: ; @echo fine
### run: make
### stdout
fine
### stderr
make: the `-j' option requires a positive integral argument
### status: 0
### case: a makefile may add switches to MAKEFLAGS
### file: Makefile
MAKEFLAGS += -k
all: ; @echo '$(MAKEFLAGS)'
### run: make
### stdout
k
### status: 0
### case: an escaped blank survives into a sub-make
### file: Makefile
all: ; @$(MAKE) --no-print-directory -f sub.mk
### file: sub.mk
x: ; @printf '%s\n' '$(MAKEFLAGS)'
### run: make -I 'a b'
### stdout
 --no-print-directory -I a\ b
### status: 0
### case: a sub-make inherits switches and assignments
### file: Makefile
all: ; @$(MAKE) -s -f sub.mk
### file: sub.mk
x: ; @echo '$(V) $(origin V) $(findstring k,$(firstword $(MAKEFLAGS)))'
### run: make -k V=1
### stdout
1 command line k
### status: 0
### case: exported to recipes
### file: Makefile
all: ; @echo "$$MAKEFLAGS"
### run: make -s -k
### stdout
sk
### status: 0
### case: a dollar in a command-line value survives into a sub-make
### file: Makefile
all: ; @$(MAKE) -s -f sub.mk
### file: sub.mk
x: ; @echo '$(B)'
### run: make 'B=$$z'
### stdout
$z
### status: 0
