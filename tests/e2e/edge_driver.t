# Edge cases of the program driver: arguments, standard-input makefiles, the makefile phase.
### case: makefiles are remade without -n and see no n in MAKEFLAGS
### file: Makefile
include inc.mk
all: ; @echo goal $(X)
inc.mk: ; @echo 'X = [$(MAKEFLAGS)]' > $@
### run: make -n -k
### stdout
echo goal [k]
### stderr
Makefile:1: inc.mk: No such file or directory
### case: -q with every goal up to date still fails when a makefile could not be remade
### file: all mtime=-10
### file: Makefile
include inc.mk
all: ; @echo should not run
inc.mk: ; @exit 1
### run: make -q
### stderr ignore
### status: 2
### case: a standard-input makefile is copied to /var/tmp when TMPDIR is unset or empty
### stdin
all: ; @echo $(MAKEFILE_LIST)
### run: env -u TMPDIR make -f - ; printf 'all: ; @echo $(MAKEFILE_LIST)\n' | TMPDIR= make -f -
### stdout
/var/tmp/Ym{{*}}
/var/tmp/Ym{{*}}
### case: TMPDIR without a trailing slash gets one before the template
### stdin
all: ; @echo $(MAKEFILE_LIST)
### run: TMPDIR=/tmp make -f - | sed 's,^ */tmp/Ym......$,ok,'
### stdout
ok
### case: goal names lose leading ./ but ./ itself stays
### file: Makefile
.PHONY: ./
./: ; @echo '[$@]'
foo: ; @echo '[$@]'
### run: make ././/  ./foo .//foo
### stdout
[./]
[foo]
make: `foo' is up to date.
### case: -j followed by a word that is not a number sets no limit
### file: Makefile
2x: ; @echo '[$(MAKEFLAGS)]'
### run: make -j 2x
### stdout
[j]
### case: a restart adds no MAKELEVEL to an environment that had none
### file: Makefile
include inc.mk
all: ; @echo "restarts=$(MAKE_RESTARTS) [$(shell env | grep ^MAKELEVEL=)]"
inc.mk: ; @touch $@
### run: env -u MAKELEVEL make 2>/dev/null; rm inc.mk; MAKELEVEL=0 make 2>/dev/null
### stdout
restarts=1 []
restarts=1 [MAKELEVEL=0]
### case: an empty -I argument is reported, then refused as a file name
### run: make -I ''
### stderr
make: the `-I' option requires a non-empty string argument
make: *** empty string invalid as file name.  Stop.
### status: 2
