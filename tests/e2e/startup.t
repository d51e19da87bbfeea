# Start-up and the run with no makefile.
### case: empty directory has no targets
### run: make
### stderr
make: *** No targets specified and no makefile found.  Stop.
### status: 2
### case: MAKELEVEL gives the message prefix its level
### env: MAKELEVEL=2
### run: make
### stdout
make[2]: Entering directory `{{TMP}}'
make[2]: Leaving directory `{{TMP}}'
### stderr
make[2]: *** No targets specified and no makefile found.  Stop.
### status: 2
### case: the level is read after -C, so a bad directory has the plain prefix
### env: MAKELEVEL=2
### run: make -C nonexist
### stderr
make: *** nonexist: No such file or directory.  Stop.
### status: 2
### case: negative MAKELEVEL counts as the top level
### env: MAKELEVEL=-1
### run: make
### stderr
make: *** No targets specified and no makefile found.  Stop.
### status: 2
### case: empty MAKELEVEL counts as the top level
### env: MAKELEVEL=
### file: Makefile
all: ; @echo done
### run: make
### stdout
done
### status: 0
### case: a nested level turns on the directory lines
### env: MAKELEVEL=3
### file: Makefile
all: ; @echo done
### run: make
### stdout
make[3]: Entering directory `{{TMP}}'
done
make[3]: Leaving directory `{{TMP}}'
### status: 0
### case: a nested level under -s prints no directory lines
### env: MAKELEVEL=3
### file: Makefile
all: ; @echo done
### run: make -s
### stdout
done
### status: 0
### case: a nested level under --no-print-directory prints no directory lines
### env: MAKELEVEL=3
### file: Makefile
all: ; @echo done
### run: make --no-print-directory
### stdout
done
### status: 0
### case: recipes see MAKELEVEL one higher
### file: Makefile
all: ; @echo $$MAKELEVEL
### run: make
### stdout
1
### status: 0
### case: a MAKELEVEL too large to count stops at the highest level instead of wrapping
### env: MAKELEVEL=99999999999999999999
### file: Makefile
all: ; @echo $$MAKELEVEL
### run: make; MAKELEVEL=4294967295 make -s
### stdout
make[4294967294]: Entering directory `{{TMP}}'
4294967295
make[4294967294]: Leaving directory `{{TMP}}'
4294967295
### case: a working directory longer than PATH_MAX is CURDIR all the same
# The shell cannot enter such a directory by name; deep.py goes down one
# level at a time.
### file: Makefile
all: ; @test '$(CURDIR)' = "$$(pwd -P)" && echo same $(words $(subst /, ,$(CURDIR)))
### file: deep.py
import os, subprocess
top = os.getcwd()
for _ in range(25):
    os.mkdir("d" * 200)
    os.chdir("d" * 200)
levels = len(top.split("/")) - 1 + 25
out = subprocess.run(["make", "-s", "-f", top + "/Makefile"], capture_output=True, text=True).stdout
print(out.replace(" %d\n" % levels, " deep\n"), end="")
### run: python3 deep.py; rm -rf d*
### stdout
same deep
### case: a makefile without targets
### file: Makefile
X = 1
### run: make
### stderr
make: *** No targets.  Stop.
### status: 2
### case: .DEFAULT_GOAL naming two targets
### file: Makefile
.DEFAULT_GOAL = a b
a b: ; @:
### run: make
### stderr
make: *** .DEFAULT_GOAL contains more than one target.  Stop.
### status: 2
### case: .DEFAULT_GOAL naming a target not yet known
### file: Makefile
.DEFAULT_GOAL = later
later: ; @echo later
### run: make
### stdout
later
### status: 0
### case: environment variables are exported again, SHELL is not
### env: FOO=from env
### env: SHELL=/bin/sh
### file: Makefile
all: ; @echo "$(FOO)|$$FOO|$(origin FOO)"
### run: make
### stdout
from env|from env|environment
### status: 0
### case: the start-up variables
### file: Makefile
all: ; @echo '$(.SHELLFLAGS)|$(MAKE)|$(filter jobserver jobserver-fifo,$(.FEATURES))|$(CURDIR)'
### run: make
### stdout
-c|make|jobserver jobserver-fifo|{{TMP}}
### status: 0
### case: a relative program path is made absolute for recursion
### file: Makefile
all: ; @echo $(MAKE_COMMAND)
### run: mkdir bin && cp "$(command -v make)" bin/make && ./bin/make
### stdout
{{TMP}}/./bin/make
### status: 0
### case: --eval is evaluated before the makefiles
### file: Makefile
all: ; @echo $(X)
### run: make --eval=X=evaluated
### stdout
evaluated
### status: 0
### case: -q exits 1 when a goal is out of date
### file: Makefile
all: ; @echo never
### run: make -q
### status: 1
### case: -o keeps a file from being remade
### file: Makefile
all: dep ; @echo all
dep: ; @echo dep
### run: make -o dep
### stdout
all
### status: 0
### case: SIGINT ignored by the invoker stays ignored
### file: Makefile
all: ; @kill -INT $$PPID; echo survived
### run: sh -c "trap '' INT; exec make"
### stdout
survived
### status: 0
### case: SIGINT not ignored ends the run
### file: Makefile
all: ; @kill -INT $$PPID; sleep 1; echo survived
### run: make; echo "status $?"
### stdout contains
status 130
### stderr ignore
### status: 0
