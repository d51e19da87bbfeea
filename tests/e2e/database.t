# The file and rule sections of the database dump (-p).
### case: a rule line lists normal prerequisites before order-only ones
### file: Makefile
t: a | b ; @:
t: c | d
a b c d: ; @:
### run: make -r -p -q t | sed -n '/^t:/,/^$/p'
### stdout contains
t: a c | b d
#  Command line target.
#  Implicit rule search has not been done.
#  File does not exist.
#  Needs to be updated (-q is set).
#  recipe to execute (from `Makefile', line 1):
### status: 0

### case: a double-colon target prints one block per rule, in order
### file: Makefile
x:: ; @echo one
x:: ; @echo two
### run: make -r -p | sed -n -e '/^one$/p' -e '/^two$/p' -e '/^x::/,/^$/p' | grep -e '^x::' -e '@echo' -e 'updated' -e '^one' -e '^two'
### stdout
one
two
x::
#  File has been updated.
#  Successfully updated.
	 @echo one
x::
#  File has been updated.
#  Successfully updated.
	 @echo two
### status: 0

### case: phony targets are marked and never exist
### file: Makefile
.PHONY: all
all: ; @:
### run: make -r -p | sed -n '/^all:/,/^$/p'
### stdout contains
all:
#  Phony target (prerequisite of .PHONY).
#  Implicit rule search has not been done.
#  File does not exist.
#  File has been updated.
#  Successfully updated.
### status: 0

### case: precious files and static pattern stems are shown
### file: foo.c mtime=-10
### file: Makefile
.PRECIOUS: foo.o
foo.o: %.o: %.c
	@:
### run: make -r -p | sed -n '/^foo.o:/,/^$/p'
### stdout contains
foo.o: foo.c
#  Precious file (prerequisite of .PRECIOUS).
#  Implicit rule search has not been done.
#  Implicit/static pattern stem: `foo'
#  File does not exist.
#  File has been updated.
### status: 0

### case: a prerequisite that is not a target
### file: foo.c mtime=-10
### file: Makefile
foo.o: foo.c ; @:
### run: make -r -p | grep -B1 -A4 '^foo.c:'
### stdout
# Not a target:
foo.c:
#  Implicit rule search has been done.
#  Last modified {{*}}
#  File has been updated.
#  Successfully updated.
### status: 0

### case: an intermediate found by the search is shown as such
### file: a.y mtime=-10
### file: Makefile
%.o: %.c ; @touch $@
%.c: %.y ; @touch $@
### run: make -r -p a.o | sed -n '/^a.c:/,/^$/p'
### stdout contains
a.c: a.y
#  Implicit rule search has been done.
#  Implicit/static pattern stem: `a'
#  File is an intermediate prerequisite.
### status: 0

### case: a multi-target pattern rule lists the others it makes
### file: foo.src mtime=-10
### file: Makefile
%.x1 %.x2: %.src
	@touch $*.x1 $*.x2
### run: make -r -p foo.x1 | sed -n '/^foo.x1:/,/^$/p'
### stdout contains
foo.x1: foo.src
#  Command line target.
#  Implicit rule search has been done.
#  Implicit/static pattern stem: `foo'
#  Also makes: foo.x2
### status: 0

### case: the implicit rules section with its totals
### file: Makefile
%.o: %.c
	$(CC) -c $<
%:: %,v
	co $<
### run: make -r -p -q
### stdout contains
# Implicit Rules

%.o: %.c
#  recipe to execute (from `Makefile', line 2):
	$(CC) -c $<

%:: %,v
#  recipe to execute (from `Makefile', line 4):
	co $<

# 2 implicit rules, 1 (50.0%) terminal.
### stderr
make: *** No targets.  Stop.
### status: 2

### case: no implicit rules at all
### file: Makefile
all: ; @:
### run: make -r -p
### stdout contains
# Implicit Rules

# No implicit rules.
### status: 0

### case: built-in rules and suffixes appear in the dump
### file: Makefile
all: ; @:
### run: make -p
### stdout contains
SUFFIXES := .out .a .ln .o .c .cc .C .cpp .p .f .F .m .r .y .l .ym .yl .s .S .mod .sym .def .h .info .dvi .tex .texinfo .texi .txinfo .w .ch .web .sh .elc .el
# Implicit Rules
%.o: %.c
#  recipe to execute (built-in):
	$(COMPILE.c) $(OUTPUT_OPTION) $<
(%): %
#  recipe to execute (built-in):
	$(AR) $(ARFLAGS) $@ $<
%:: %,v
#  recipe to execute (built-in):
	$(CHECKOUT,v)
%:: SCCS/s.%
#  recipe to execute (built-in):
	$(GET) $(GFLAGS) $(SCCS_OUTPUT_OPTION) $<
# 92 implicit rules, 5 (5.4%) terminal.
# Files
.SUFFIXES: .out .a .ln .o .c .cc .C .cpp .p .f .F .m .r .y .l .ym .yl .s .S .mod .sym .def .h .info .dvi .tex .texinfo .texi .txinfo .w .ch .web .sh .elc .el
### status: 0

### case: default variables are dumped with their origin
### file: Makefile
all: ; @:
### run: make -p
### stdout contains
# default
COMPILE.c = $(CC) $(CFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c
### status: 0

### case: with -r the suffix list is empty
### file: Makefile
all: ; @:
### run: make -r -p
### stdout contains
# default
SUFFIXES := 
.SUFFIXES:
### status: 0

### case: the files section ends with the table statistics
### file: Makefile
all: ; @:
### run: make -r -p
### stdout contains
# files hash-table stats:
# Load={{*}}
### status: 0
