# Makefiles brought up to date, and the restart that follows.
### case: a remade makefile causes a restart
### file: Makefile
include inc.mk
all: ; @echo restarts=$(MAKE_RESTARTS) v=$(V)
inc.mk: ; @echo 'V = 1' > $@
### run: make
### stdout
restarts=1 v=1
### stderr ignore
### status: 0
### case: an up-to-date makefile causes no restart
### file: inc.mk mtime=-10
V = 2
### file: Makefile mtime=-10
include inc.mk
all: ; @echo restarts=$(MAKE_RESTARTS) v=$(V)
### run: make
### stdout
restarts= v=2
### status: 0
### case: MAKE_RESTARTS from the environment counts
### env: MAKE_RESTARTS=2
### file: Makefile
all: ; @echo restarts=$(MAKE_RESTARTS) "[$$MAKE_RESTARTS]"
### run: make
### stdout
restarts=2 []
### status: 0
### case: a double-colon makefile rule without prerequisites is not remade
### file: Makefile
all: ; @echo all
Makefile:: ; @echo remaking
### run: make
### stdout
all
### status: 0
### case: the might-loop line shows at the verbose and makefiles levels
### file: Makefile
all: ; @echo all
Makefile:: ; @echo remaking
### run: make --debug=v,m
### stdout contains
Makefile `Makefile' might loop; not remaking it.
all
### status: 0
### case: the basic level alone shows nothing of the makefile phase
### file: Makefile
include inc.mk
all: ; @echo done
inc.mk: ; @touch $@
### run: make --debug=b 2>/dev/null | grep -c -e 'Updating makefiles' -e 'Re-executing'
### stdout
0
### status: 1
### case: the makefiles level shows the phase and the restart
### file: Makefile
include inc.mk
all: ; @echo done
inc.mk: ; @touch $@
### run: make --debug=m
### stdout contains
Updating makefiles....
Re-executing[1]: make --debug=m
done
### stderr ignore
### status: 0
### case: a failing rule for an included makefile while another was remade
### file: Makefile
include a.mk b.mk
all: ; @echo A=$(A)
a.mk: ; @echo 'A = 1' > $@
b.mk: ; @exit 1
### run: make -k
### stdout
A=1
### stderr contains
make: Failed to remake makefile `b.mk'.
### status: 2
### case: -B remakes the makefile once
### file: inc.mk mtime=-10
X = 0
### file: Makefile mtime=-10
include inc.mk
all: ; @echo X=$(X)
inc.mk: ; @echo making inc; echo 'X = 1' > $@
### run: make -B
### stdout
making inc
X=1
### status: 0
### case: restart with a makefile from standard input
### stdin
include inc.mk
all: ; @echo restarts=$(MAKE_RESTARTS) $(words $(wildcard Ym*))
inc.mk: ; @touch $@
### run: TMPDIR=. make -f -
### stdout
restarts=1 1
### stderr ignore
### status: 0
### case: restart from the start-up directory with -C
### file: sub/Makefile
include inc.mk
all: ; @echo restarts=$(MAKE_RESTARTS) $(notdir $(CURDIR))
inc.mk: ; @touch $@
### run: make -s -C sub
### stdout
restarts=1 sub
### stderr ignore
### status: 0
### case: MAKELEVEL is carried into the restarted run
### env: MAKELEVEL=1
### file: Makefile
include inc.mk
all: ; @echo level=$(MAKELEVEL) restarts=$(MAKE_RESTARTS)
inc.mk: ; @touch $@
### run: make -s
### stdout
level=1 restarts=1
### stderr ignore
### status: 0
