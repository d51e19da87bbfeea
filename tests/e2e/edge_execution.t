# Corner cases of recipe preparation and execution, command splitting,
# directory search and archive members that the main groups leave out.
### case: a line ending in two backslashes is not continued
### file: Makefile
all:
	@echo a\\
	@echo b
### run: make
### stdout
a\
b

### case: $(MAKE) anywhere or ${MAKE} makes a line recursive, $(MAKE_X) does not
### file: Makefile
MAKE_X = unused
all:
	@echo plain $(MAKE_X) > plain.out
	@true x $(MAKE)X; echo ran one
	@true ${MAKE}; echo ran two
### run: make -n; ls plain.out 2>/dev/null || echo no plain.out
### stdout
echo plain unused > plain.out
true x makeX; echo ran one
ran one
true make; echo ran two
ran two
no plain.out

### case: prefix characters produced by expansion take effect
### file: Makefile
AT = @
DASH = -
PLUS = +
all:
	$(AT)echo quiet
	$(DASH)$(AT)false
	$(PLUS)$(AT)echo recursive
### run: make; make -n
### stdout
quiet
recursive
echo quiet
false
echo recursive
recursive
### stderr
make: [all] Error 1 (ignored)

### case: an ignored failure prints nothing under -s
### file: Makefile
all:
	-@false
	@echo after
### run: make -s
### stdout
after

### case: the exit code of a failing line is reported as it is
### file: Makefile
all: ; @exit 3
### run: make
### stderr
make: *** [all] Error 3
### status: 2

### case: a reference broken over lines inside a recipe line is joined
### file: Makefile
all:
	@echo [$(subst a,b,\
	      aaa)]
### run: make
### stdout
[ bbb]

### case: the stem of a target named like a suffix is empty
### file: Makefile
.SUFFIXES:
.SUFFIXES: .c x
x: ; @echo "[$*]"
foo.c: ; @echo "[$*]"
### run: make x; make foo.c
### stdout
[]
[foo]

### case: a recipe from .DEFAULT sees the target as its first prerequisite
### file: Makefile
all: missing
	@echo all
.DEFAULT:
	@echo "default for $@ <$<>"
### run: make
### stdout
default for missing <missing>
all

### case: an archive member made by a suffix rule sees the archive, member and stem
### file: mem.c
### file: Makefile
.SUFFIXES:
.SUFFIXES: .c .a
.c.a:
	@echo "[$@] [$%] [$*] [$<]"
### run: make -r 'lib.a(mem.o)'
### stdout
[lib.a] [mem.o] [mem] [mem.c]

### case: an empty quoted word is still an argument
### file: Makefile
all:
	@sh -c 'echo $$#' x ''
	@sh -c 'echo $$#' x a \
	    b
	@sh -c 'echo "[$$1]"' x a\ b
### run: make
### stdout
1
2
[a b]

### case: lines that the shell must see go to it, simple ones run directly
### file: Makefile
all:
	-@nosuchcmd-x a
	-@nosuchcmd-x FOO=bar
	-@FOO=bar nosuchcmd-x
	-@nosuchcmd-x "a"
### run: make 2>&1 | sed 's/^[^ ]*sh: [0-9]*: /SHELL: /'
### stdout
make: nosuchcmd-x: Command not found
make: [all] Error 127 (ignored)
make: nosuchcmd-x: Command not found
make: [all] Error 127 (ignored)
SHELL: nosuchcmd-x: not found
make: [all] Error 127 (ignored)
SHELL: nosuchcmd-x: not found
make: [all] Error 127 (ignored)

### case: shell flags of several words come before the command
### file: show mode=755
#!/bin/sh
for a; do printf '[%s]' "$a"; done; echo
### file: Makefile
SHELL = ./show
.SHELLFLAGS = -e -c
all:
	@echo a \
	b
### run: make
### stdout
[-e][-c][echo a \
b]

### case: a one-shell recipe for a Bourne shell loses each line's prefixes
### file: bin/sh mode=755
#!/bin/sh
shift; printf '%s\n' "$1"
### file: Makefile
.ONESHELL:
SHELL = ./bin/sh
all:
	@echo a
	-false
	+echo b
### run: make
### stdout
echo a
false
echo b

### case: a member of an archive found through vpath takes the found archive
### file: lib/m.o
### file: Makefile
vpath %.a lib
all: libx.a(m.o)
	@echo "[$^]"
### run: cd lib && ar rcU libx.a m.o 2>/dev/null && cd .. && make --debug=v | grep -e VPATH -e '^\['
### stdout
  No need to remake target `libx.a(m.o)'; using VPATH name `lib/libx.a(m.o)'.
[m.o]

### case: a member written with a directory matches the member's own name
### file: m.o mtime=-10
### file: Makefile
all: libx.a(sub/m.o)
	@echo done
libx.a(sub/m.o): ; @echo remade member
### run: ar rcU libx.a m.o 2>/dev/null && make
### stdout
done

### case: an interrupted recipe that changed an archive member keeps the archive
### file: m.o
### file: Makefile
lib.a(m.o): m.o
	@ar rcU lib.a m.o 2>/dev/null; kill -INT $$PPID; sleep 0.2
### run: make; echo "status $?"; ls lib.a
### stdout
status 130
lib.a
### stderr
make: *** [lib.a(m.o)] Interrupt
make: *** Archive member `lib.a(m.o)' may be bogus; not deleted

### case: an interrupted recipe never deletes a directory
### file: Makefile
d:
	@mkdir d; kill -INT $$PPID; sleep 0.2
### run: make; echo "status $?"; ls -d d
### stdout
status 130
d
### stderr
make: *** [d] Interrupt

### case: shell built-ins and other IFS values go to the shell
### file: Makefile
IFS := :
all:
	@cd
	@set -e
	@exit 0
	-@nosuchcmd-y
### run: make 2>&1 | sed 's/^[^ ]*sh: [0-9]*: /SHELL: /'
### stdout
SHELL: nosuchcmd-y: not found
make: [all] Error 127 (ignored)

### case: -j4 runs four of five jobs at once and gives every token back
### file: Makefile
all: a b c d e
	@sort -n counts | tail -1
a b c d e:
	@mkdir -p running; touch running/$@; \
	 n=0; while [ ! -f released ] && [ $$(ls running | wc -l) -lt 4 ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls running | wc -l >> counts; touch released; rm running/$@
### run: make -j4
### stdout
4

### case: under -q a recipe whose lines expand to nothing is not out of date
### file: Makefile
EMPTY =
t: ; $(EMPTY)
### run: make -q t; echo "status $?"
### stdout
status 0

### case: .DELETE_ON_ERROR names the main target for the others of its recipe
### file: Makefile
.DELETE_ON_ERROR:
all: a.x1 a.x2
%.x1 %.x2: ; @touch $*.x1 $*.x2; false
### run: make; echo "status $?"; ls
### stdout
status 2
Makefile
### stderr
make: *** [a.x1] Error 1
make: *** Deleting file `a.x1'
make: *** [a.x1] Deleting file `a.x2'

### case: a one-shell recipe for another shell keeps every prefix
### file: show mode=755
#!/bin/sh
shift; printf '%s\n' "$1"
### file: Makefile
.ONESHELL:
SHELL = ./show
all:
	@echo a
	-false
	+echo b
### run: make
### stdout
echo a
-false
+echo b
