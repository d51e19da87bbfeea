# Directory search: vpath directives, VPATH and GPATH.
### case: a vpath directive finds a prerequisite
### file: Makefile mtime=-100
vpath %.c src
prog: foo.c ; @echo $^
### file: src/foo.c mtime=-50
### run: make
### stdout
src/foo.c
### case: the VPATH variable finds a prerequisite
### file: Makefile mtime=-100
VPATH = other : src
prog: foo.c ; @echo $< $^
### file: src/foo.c mtime=-50
### run: make
### stdout
src/foo.c src/foo.c
### case: a file in the current directory wins over the search path
### file: Makefile mtime=-100
vpath %.c src
prog: foo.c ; @echo $^
### file: foo.c mtime=-50
### file: src/foo.c mtime=-50
### run: make
### stdout
foo.c
### case: directives are searched in the order read, before VPATH
### file: Makefile mtime=-100
VPATH = c
vpath %.c a
vpath %.c b
prog: foo.c bar.c baz.c ; @echo $^
### file: a/foo.c mtime=-50
### file: b/foo.c mtime=-50
### file: b/bar.c mtime=-50
### file: c/bar.c mtime=-50
### file: c/baz.c mtime=-50
### run: make
### stdout
a/foo.c b/bar.c c/baz.c
### case: only matching patterns are searched
### file: Makefile mtime=-100
vpath %.h inc
prog: foo.c ; @echo $^
### file: inc/foo.c mtime=-50
### run: make
### stderr
make: *** No rule to make target `foo.c', needed by `prog'.  Stop.
### status: 2
### case: a vpath directive without directories removes the pattern's lists
### file: Makefile mtime=-100
vpath %.c src
vpath %.h src
vpath %.c
prog: foo.c foo.h ; @echo $^
### file: src/foo.c mtime=-50
### file: src/foo.h mtime=-50
### run: make
### stderr
make: *** No rule to make target `foo.c', needed by `prog'.  Stop.
### status: 2
### case: a bare vpath directive removes every list
### file: Makefile mtime=-100
vpath %.c src
vpath %.h src
vpath
prog: foo.h ; @echo $^
### file: src/foo.h mtime=-50
### run: make
### stderr
make: *** No rule to make target `foo.h', needed by `prog'.  Stop.
### status: 2
### case: a target found through vpath and up to date takes the found name
### file: Makefile mtime=-100
vpath %.o obj
foo.o: foo.c ; @echo build $@
### file: foo.c mtime=-50
### file: obj/foo.o mtime=-10
### run: make
### stdout
make: `obj/foo.o' is up to date.
### case: a target found through vpath and out of date is built under its own name
### file: Makefile mtime=-100
vpath %.o obj
foo.o: foo.c ; @echo build $@
### file: foo.c mtime=-10
### file: obj/foo.o mtime=-50
### run: make
### stdout
build foo.o
### case: a target found in a GPATH directory is rebuilt in place
### file: Makefile mtime=-100
VPATH = obj
GPATH = obj
foo.o: foo.c ; @echo build $@
### file: foo.c mtime=-10
### file: obj/foo.o mtime=-50
### run: make
### stdout
build obj/foo.o
### case: debug output names the found file
### file: Makefile mtime=-100
vpath %.o obj
foo.o: foo.c ; @echo build $@
### file: foo.c mtime=-50
### file: obj/foo.o mtime=-10
### run: make -r --debug=v
### stdout contains
No need to remake target `foo.o'; using VPATH name `obj/foo.o'.
make: `obj/foo.o' is up to date.
### case: debug output drops the found name of a file to remake
### file: Makefile mtime=-100
vpath %.o obj
foo.o: foo.c ; @echo build $@
### file: foo.c mtime=-10
### file: obj/foo.o mtime=-50
### run: make -r --debug=b
### stdout contains
Must remake target `foo.o'.
  Ignoring VPATH name `obj/foo.o'.
build foo.o
### case: a prerequisite with a directory part is searched below each directory
### file: Makefile mtime=-100
vpath %.c src
prog: sub/x.c ; @echo $^
### file: src/sub/x.c mtime=-50
### run: make
### stdout
src/sub/x.c
### case: a pattern rule's prerequisite is found through vpath
### file: Makefile mtime=-100
vpath %.c src
%.o: %.c ; @echo compile $< to $@
prog: foo.o ; @echo link $^
### file: src/foo.c mtime=-50
### run: make -r
### stdout
compile src/foo.c to foo.o
link foo.o
### case: the database dump shows the search paths
### file: Makefile mtime=-100
VPATH = d1:d2
vpath %.c a b
vpath %.h c
all: ;
### file: all mtime=-10
### run: make -p -q
### stdout contains
# VPATH Search Paths

vpath %.c a:b
vpath %.h c

# 2 `vpath' search paths.

# General (`VPATH' variable) search path:
# d1:d2
### case: the database dump without search paths
### file: Makefile mtime=-100
all: ;
### file: all mtime=-10
### run: make -p -q
### stdout contains
# VPATH Search Paths

# No `vpath' search paths.

# No general (`VPATH' variable) search path.
