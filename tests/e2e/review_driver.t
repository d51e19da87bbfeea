# The driver read side by side with its description: MAKEFLAGS and MFLAGS
# for many switch combinations, the splitting of MAKEFLAGS, and the
# arguments and environment of a restart.
### case: many flags with two long ones; --no-print-directory beats -w
### file: Makefile
all: ; @echo '[$(MFLAGS)] [$(MAKEFLAGS)]'
### run: make -iks -B -L -r -e -w --warn-undefined-variables --no-print-directory
### stdout
[- --warn-undefined-variables - --no-print-directory -srLkieB] [ --warn-undefined-variables - --no-print-directory -srLkieB]
### case: list, number and jobserver switches in reverse table order
### file: Makefile
all: ; @echo '[$(MFLAGS)] [$(MAKEFLAGS)]'
### dir: inc
### run: make -j2 -l3 -k -I inc -I 'b c' -o old -W new
### stdout
[-l 3 -k --jobserver-fds={{*}},{{*}} --jobserver-auth={{*}},{{*}} -j -I inc -I b\ c] [l 3 -k --jobserver-fds={{*}},{{*}} --jobserver-auth={{*}},{{*}} -j -I inc -I b\ c]
### case: a sub-make rebuilds the MAKEFLAGS text; assignments come back most recent first, a simple one expanded again
### file: Makefile
all: ; @echo 'top [$(MAKEFLAGS)]'; $(MAKE) -f sub.mk
### file: sub.mk
all: ; @echo 'sub [$(MAKEFLAGS)]'
### run: make -s -j2 -l3 -k -I 'b c' --eval='A = 1' 'FOO=x y' 'B:=$$z'
### stdout
top [sl 3 -k --jobserver-fds={{*}},{{*}} --jobserver-auth={{*}},{{*}} -j -I b\ c --eval=A\ =\ 1 -- B:=$$z FOO=x\ y]
sub [sl 3 -k --jobserver-fds={{*}},{{*}} --jobserver-auth={{*}},{{*}} -j -I b\ c --eval=A\ =\ 1 -- FOO=x\ y B:=]
### case: -r and -R; -R brings -r
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: make -R
### stdout
[Rr]
### case: floating and default values
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: make -l .5 && make -l && make -l2.5 -j 1 && make --max-load=4 -l -k
### stdout
[l 0.5]
[]
[l 2.5]
[k]
### case: -S undoes -k and is never written
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### env: MAKEFLAGS=k
### run: make -S && make -k -S && make
### stdout
[]
[]
[k]
### case: --debug without an argument is written as basic; --verbosity is passed on
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: make --debug --verbosity=x
### stdout contains
[ --verbosity=x - --debug=basic]
### case: -C turns on -w, which is passed on unless -s
### file: sub/Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: make -C sub && make -s -C sub
### stdout
make: Entering directory `{{TMP}}/sub'
[w]
make: Leaving directory `{{TMP}}/sub'
[s]
### case: MAKEFLAGS words split on runs of blanks and tabs; a word without dash after the first is ignored
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: MAKEFLAGS='  k 	 s ' make
### stdout
[k]
### case: a first MAKEFLAGS word holding = is an assignment, not letters
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)] [$(FOO)] [$(origin FOO)]'
### env: MAKEFLAGS=FOO=1 k
### run: make
### stdout
[FOO=1] [1] [command line]
### case: a backslash at the very end of MAKEFLAGS stands for itself
### file: Makefile
all: ; @printf '%s\n' '[$(MAKEFLAGS)] [$(value x)]'
### env: MAKEFLAGS=x=a\b\
### run: make
### stdout
[x=ab\\] [ab\]
### case: MAKEFLAGS is expanded before it is split
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### env: MAKEFLAGS=k$(EXTRA)
### env: EXTRA=s
### run: make
### stdout
[sk]
### case: a trailing blank after -j in MAKEFLAGS is an empty argument
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: MAKEFLAGS='k -j ' make
### stdout
[k]
### stderr
make: the `-j' option requires a positive integral argument
### case: switches and assignments from the environment come out in table order
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)] [$(FOO)]'
### env: MAKEFLAGS=-k -I a\ b --no-print-directory FOO=x\ y
### run: make
### stdout
[ --no-print-directory -kI a\ b -- FOO=x\ y] [x y]
### case: a makefile adds switches and an include directory to MAKEFLAGS
### file: Makefile
MAKEFLAGS += -k -I inc2
all: ok bad ; @echo never
ok: bad2 ; @echo '[$(MAKEFLAGS)]'
bad bad2: ; @exit 1
### run: make
### stdout
### stderr
make: *** [bad2] Error 1
make: *** [bad] Error 1
make: Target `all' not remade because of errors.
### status: 2
### case: a restart passes on normalised -f names in both spellings
### file: mk
-include inc.mk
all: ; @echo 'X=$(X) restarts=$(MAKE_RESTARTS)'
inc.mk: ; @echo 'X = 1' > $@
### file: mk2
### run: make -f ./mk -f.//mk2 --debug=m
### stdout contains
Re-executing[1]: make -f mk -fmk2 --debug=m
X=1 restarts=1
### case: a restart keeps each -f name with its own switch when long and clustered forms are mixed in
### file: a.mk
-include inc.mk
inc.mk: ; @echo 'X = 1' > $@
### file: b.mk
all: ; @echo 'b X=$(X) restarts=$(MAKE_RESTARTS)'
### file: c.mk
### run: make --file=./a.mk -sf ./b.mk -f c.mk all
### stdout
b X=1 restarts=1
### case: MAKE_RESTARTS from the environment is counted on
### file: Makefile
-include inc.mk
all: ; @echo 'restarts=$(MAKE_RESTARTS) $(origin MAKE_RESTARTS)'
inc.mk: ; @echo 'X = 1' > $@
### run: MAKE_RESTARTS=2 make
### stdout
restarts=3 environment
### case: a restarted run decodes the switches twice, from MAKEFLAGS and its arguments
### file: Makefile
-include inc.mk
all: ; @echo '[$(MAKEFLAGS)]'
inc.mk: ; @echo 'X = 1' > $@
### dir: inc
### run: make -k -I inc
### stdout
[kI inc -I inc]
### case: a sub-make that restarts keeps the assignments it inherited
### file: Makefile
all: ; @$(MAKE) -f sub.mk
### file: sub.mk
-include inc.mk
FOO = 2
all: ; @echo 'FOO=$(FOO) $(origin FOO) [$(MAKEFLAGS)] restarts=$(MAKE_RESTARTS)'
inc.mk: ; @echo 'X = 1' > $@
### run: make --no-print-directory FOO=1 && rm inc.mk && make --no-print-directory FOO=1 BAR=2
### stdout
FOO=1 command line [ --no-print-directory -- FOO=1] restarts=1
FOO=1 command line [ --no-print-directory -- FOO=1 BAR=2] restarts=1
### case: under -e this run's switches still replace a MAKEFLAGS from the environment
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)] [$(MFLAGS)]'; $(MAKE) -f sub.mk
### file: sub.mk
all: ; @echo 'sub [$(MAKEFLAGS)]'
### run: MAKEFLAGS=s make -e -k FOO=1
### stdout
[ske -- FOO=1] [-ske]
sub [ske -- FOO=1]
