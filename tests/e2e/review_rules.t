### case: a redefined pattern rule moves to the end of the list
### file: x.c mtime=-10
### file: x.y mtime=-10
### file: Makefile
%.o: %.c
	@echo first c
%.o: %.y
	@echo y
%.o: %.c
	@echo second c
### run: make -r x.o
### stdout
y

### case: rules with different prerequisite lists both stay
### file: x.c mtime=-10
### file: Makefile
%.o: %.c %.h
	@echo with h
%.o: %.c
	@echo plain
### run: make -r x.o
### stdout
plain

### case: the dump prints a terminal rule with two colons
### file: Makefile
%:: %,v
	@echo co
%.o: %.c %.h
all: ; @:
### run: make -r -p
### stdout contains
# Implicit Rules

%:: %,v
#  recipe to execute (from `Makefile', line 2):
	@echo co

%.o: %.c %.h

# 2 implicit rules, 1 (50.0%) terminal.

### case: the dump counts built-in rules and terminal ones
### file: Makefile
all: ; @:
### run: make -p
### stdout contains
%:: SCCS/s.%
	$(GET) $(GFLAGS) $(SCCS_OUTPUT_OPTION) $<

# {{*}} implicit rules, 5 ({{*}}%) terminal.

### case: a multi-target rule in a directory makes its sibling there
### dir: sub
### file: sub/foo.src mtime=-10
### file: Makefile
%.x1 %.x2: %.src
	@echo making $@ $*
all: sub/foo.x1 sub/foo.x2 ; @:
### run: make -r
### stdout
making sub/foo.x1 sub/foo

### case: the stem traced leaves out the directory, the file's stem keeps it
### dir: d
### file: d/a.c mtime=-10
### file: Makefile
%.o: %.c
	@echo $* $<
### run: make -r --debug=i d/a.o
### stdout contains
 Trying pattern rule with stem `a'.
 Trying implicit prerequisite `d/a.c'.
d/a d/a.c

### case: a prerequisite found by directory search is reported and used
### dir: src
### file: src/a.c mtime=-10
### file: Makefile
vpath %.c src
%.o: %.c
	@echo $<
### run: make -r --debug=i a.o
### stdout contains
 Trying implicit prerequisite `a.c'.
 Found prerequisite `a.c' as VPATH `src/a.c'
src/a.c

### case: a missing unmakeable prerequisite is not searched twice
### file: Makefile
%.o: %.c
	@echo $@
%.d: %.c
	@echo $@
%.c: %.y
	@echo $@
### run: make -r --debug=i -k q.o q.d
### stdout contains
 Looking for a rule with intermediate file `q.c'.
 Looking for an implicit rule for `q.d'.
 Trying pattern rule with stem `q'.
 Rejecting impossible implicit prerequisite `q.c'.
 No implicit rule found for `q.d'.
### status: 2
### stderr ignore

### case: a rule already in use is not tried again deeper
### file: a.z mtime=-10
### file: Makefile
%.o: %.c
	@echo $@ from $<
%.c: %.z
	@echo $@ from $<
### run: make -r --debug=i a.o
### stdout contains
  Avoiding implicit rule recursion.
a.c from a.z
a.o from a.c

### case: a terminal rule's prerequisite is not searched for rules
### file: x,v mtime=-10
### file: Makefile
%:: %,v
	@echo co $@ from $<
### run: make -r --debug=i x
### stdout contains
 Looking for an implicit rule for `x'.
co x from x,v

### case: secondary expansion with an order-only part per candidate
### file: a.c mtime=-10
### file: a.h mtime=-10
### file: Makefile
.SECONDEXPANSION:
%.o: $$*.c | $$*.h
	@echo [$^] [$|]
### run: make -r a.o
### stdout
[a.c] [a.h]

### case: a single-suffix rule to .a also makes members
### file: Makefile
.SUFFIXES:
.SUFFIXES: .a .c
.c.a:
	@echo $@
all: ; @:
### run: make -r -p
### stdout contains
(%.o): %.c
	@echo $@

%.a: %.c
	@echo $@

### case: a suffix rule without recipe gives no pattern rule
### file: Makefile
.SUFFIXES:
.SUFFIXES: .c .o
.c.o: foo.h
all: ; @:
### run: make -r -p
### stdout contains
# Implicit Rules

%.c:

%.o:

# 2 implicit rules, 0 (0.0%) terminal.

### case: a name ending in a slash is matched whole
### file: Makefile
%:: %,v
	@echo $@
### run: make -r --debug=i a/b/
### stdout contains
 Looking for an implicit rule for `a/b/'.
 Trying pattern rule with stem `a/b/'.
 Trying implicit prerequisite `a/b/,v'.
### status: 2
### stderr ignore

### case: an archive-member name is not split at a slash
### file: Makefile
%:: %,v
	@echo $@
### run: make -r --debug=i 'lib.a(d/x.o)'
### stdout contains
 Looking for an implicit rule for `lib.a(d/x.o)'.
 Trying pattern rule with stem `lib.a(d/x.o)'.
### status: 2
### stderr ignore

### case: a single-target rule does not replace a multi-target one, but the reverse does
### file: Makefile
%.a %.b: %.c
	@echo ab
%.a: %.c
	@echo a
%.x: %.c
	@echo x
%.x %.y: %.c
	@echo xy
all: ; @:
### run: make -r -p
### stdout contains
# Implicit Rules

%.a %.b: %.c
#  recipe to execute (from `Makefile', line 2):
	@echo ab

%.a: %.c
#  recipe to execute (from `Makefile', line 4):
	@echo a

%.x %.y: %.c
#  recipe to execute (from `Makefile', line 8):
	@echo xy

# 3 implicit rules, 0 (0.0%) terminal.

### case: an unmakeable rule prerequisite is rejected at once afterwards
### file: a.c mtime=-10
### file: b.c mtime=-10
### file: Makefile
%.o: %.c common.h
	@echo $@
%.h: %.in
	@echo $@
### run: make -r -k --debug=i a.o b.o
### stdout contains
 Looking for a rule with intermediate file `common.h'.
 Looking for an implicit rule for `b.o'.
 Trying pattern rule with stem `b'.
 Trying implicit prerequisite `b.c'.
 Rejecting impossible rule prerequisite `common.h'.
### status: 2
### stderr ignore

### case: an archive member is made by the member rule
### file: x.o mtime=-10
### file: Makefile
### run: make -n 'lib.a(x.o)'
### stdout
ar rv lib.a x.o

### case: secondary expansion puts the directory only before words with a pattern
### dir: d
### file: d/a.c mtime=-10
### file: a.h mtime=-10
### file: Makefile
.SECONDEXPANSION:
%.o: %.c $$(addsuffix .h,$$*)
	@echo [$^] [$*]
### run: make -r d/a.o
### stdout
[d/a.c a.h] [d/a]

### case: each later candidate sees its own stem in a secondary expansion
### file: ab.c mtime=-10
### file: Makefile
.SECONDEXPANSION:
a%.o: $$*.x
	@echo wrong
%.o: $$*.c
	@echo [$^] [$*]
### run: make -r ab.o
### stdout
[ab.c] [ab]

### case: a precious pattern keeps the intermediate file it makes
### file: a.y mtime=-10
### file: Makefile
.PRECIOUS: %.c
%.o: %.c
	@cp $< $@
%.c: %.y
	@cp $< $@
### run: make -r a.o && ls a.c
### stdout
a.c

### case: an intermediate file without a precious pattern is removed
### file: a.y mtime=-10
### file: Makefile
%.o: %.c
	@cp $< $@
%.c: %.y
	@cp $< $@
### run: make -r a.o; ls a.c
### stdout
rm a.c
### stderr
ls: cannot access 'a.c': No such file or directory
### status: 2

### case: a precious target pattern marks the file it makes
### file: a.c mtime=-10
### file: Makefile
.PRECIOUS: %.o
%.o: %.c
	@cp $< $@
### run: make -r -p a.o | grep -A1 '^a.o: a.c'
### stdout
a.o: a.c
#  Precious file (prerequisite of .PRECIOUS).

### case: the suffix list is the value of SUFFIXES, empty under -r
### file: Makefile
all: ; @echo [$(SUFFIXES)] [$(origin SUFFIXES)] [$(flavor SUFFIXES)]
### run: make -s && make -s -r
### stdout
[.out .a .ln .o .c .cc .C .cpp .p .f .F .m .r .y .l .ym .yl .s .S .mod .sym .def .h .info .dvi .tex .texinfo .texi .txinfo .w .ch .web .sh .elc .el] [default] [simple]
[] [default] [simple]

### case: a checkout from a version file runs even under -n
### file: x,v mtime=-10
### file: Makefile
### run: make -n x CO=echo
### stdout
echo  x,v x
x,v x

### case: the built-in variables are recursive defaults that a makefile overrides
### file: Makefile
CC = mycc
all: ; @echo '[$(COMPILE.c)]' [$(origin COMPILE.c)] [$(flavor COMPILE.c)] [$(origin CC)]
### run: make -s
### stdout
[mycc    -c] [default] [recursive] [file]

### case: the other targets of the winning rule are listed in front, last first
### file: x.src mtime=-10
### file: Makefile
%.a %.b %.c: %.src
	@:
### run: make -r -p x.a | grep 'Also makes'
### stdout
#  Also makes: x.c x.b
