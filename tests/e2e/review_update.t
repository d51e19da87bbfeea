### case: a future time of 99 seconds or more is given in whole seconds
### file: Makefile mtime=-100
all: f ; @:
### file: f mtime=100000
### run: make
### stderr
make: Warning: File `f' has modification time 9999{{*}} s in the future
make: warning:  Clock skew detected.  Your build may be incomplete.
### case: a later library pattern in the current directory beats an earlier one found through vpath
### file: Makefile mtime=-100
vpath %.so lib
prog: -lzqxv ; @echo $^
### file: lib/libzqxv.so mtime=-50
### file: libzqxv.a mtime=-50
### run: make
### stdout
libzqxv.a
### case: among vpath results for -lNAME the earlier directive wins, whatever the pattern order
### file: Makefile mtime=-100
vpath %.a d1
vpath %.so d2
prog: -lzqxv ; @echo $^
### file: d1/libzqxv.a mtime=-50
### file: d2/libzqxv.so mtime=-50
### run: make
### stdout
d1/libzqxv.a
### case: directory lists drop separators, dots and one trailing slash
### file: Makefile mtime=-100
vpath %.c ::  a  b:c::
vpath %.h . ./ d/ e// /
vpath %.x .:./
all: ;
### file: all mtime=-10
### run: make -p -q
### stdout contains
# VPATH Search Paths

vpath %.c a:b:c
vpath %.h d:e/:/

# 2 `vpath' search paths.
### case: a file searched along the root directory is looked for right below it
### file: Makefile mtime=-100
VPATH = /
all: tmp ; @echo $^
### run: make
### stdout
/tmp
### case: -W on the found path of a prerequisite makes it count as new
### file: Makefile mtime=-100
VPATH = d
x.o: x.c ; @echo cc $< $@
### file: d/x.c mtime=-100
### file: x.o mtime=-50
### run: make && make -W d/x.c
### stdout
make: `x.o' is up to date.
cc d/x.c x.o
### case: a target is not satisfied through vpath by a file that is only mentioned
### file: Makefile mtime=-100
VPATH = dir
all: x.o ; @echo all $^
x.o: ; @echo make x.o
other: dir/x.o
### dir: dir
### run: make
### stdout
make x.o
all x.o
### case: -t runs the recursive lines of a mixed recipe and then touches
### file: Makefile mtime=-100
t:
	+@echo rec
	@echo normal
### run: make -t && test -f t
### stdout
rec
touch t
### case: -k with -n reports the missing prerequisite but not the goal
### file: Makefile mtime=-100
all: a
a: missing ; @echo a
### run: make -k -n
### stderr
make: *** No rule to make target `missing', needed by `a'.
### status: 2
