# Reader and target database, read side by side with their algorithms:
# word-by-word colon search, recipe parts, target-specific lines, static
# pattern stems, include directories, secondary expansion, intermediates.
### case: a quoted colon in one target word does not split a later word
### file: Makefile
x a\:b c: d ; @echo target $@ [$^]
d:;
### run: make 'a:b' c x
### stdout
target a:b [d]
target c [d]
target x [d]

### case: a semicolon produced by expanding the target word starts the recipe
### file: Makefile
V = a: b; @echo cmd $$@ [$$^]
$(V)
b:;
### run: make
### stdout
cmd a [b]

### case: a target-specific line gets its recipe part back as value text
### file: Makefile
foo: CFLAGS = -O ; x
foo: ; @echo "[$(CFLAGS)]"
### run: make
### stdout
[-O ; x]

### case: a quoted percent in a static pattern prerequisite is a literal percent, as in targets
### file: Makefile
b.o: %.o: \%.c ; @echo [$^]
\%.c:;
### run: make
### stdout
[%.c]

### case: a static pattern target outside the pattern gets no prerequisite
### file: Makefile
foo.o baz.c: %.o: %.c ; @echo $@ [$^]
%.c:;
### run: make foo.o baz.c
### stdout
foo.o [foo.c]
baz.c []
### stderr
Makefile:1: target `baz.c' doesn't match the target pattern

### case: a second recipe warns at both recipes' lines
### file: Makefile
a: ; @echo 1
b:;
a:
	@echo 2
### run: make
### stdout
2
### stderr
Makefile:4: warning: overriding recipe for target `a'
Makefile:1: warning: ignoring old recipe for target `a'

### case: target-specific values on a double-colon target apply to every rule
### file: Makefile
a:: ; @echo a1 $(X)
a: X = 5
a:: ; @echo a2 $(X)
### run: make
### stdout
a1 5
a2 5

### case: the built-in include directories begin with the installation's own
### file: Makefile
all: ; @echo $(firstword $(.INCLUDE_DIRS))
### run: make
### stdout
/usr/local/include

### case: an include found in an -I directory shows its qualified name
### file: inc/i.mk
i: ; @echo i
### file: Makefile
include i.mk
all: ; @echo "$(MAKEFILE_LIST)"
### run: make -I nosuch -I inc/// all
### stdout
 Makefile inc/i.mk

### case: a NUL at the start of a line empties it and keeps later line numbers
### file: Makefile
all: ; @echo ok
### run: printf '\000yz\nall: ; @echo ok\n\nfoo\n' > Makefile && make
### stderr
Makefile:1: warning: NUL character seen; rest of line ignored
Makefile:4: *** missing separator.  Stop.
### status: 2

### case: secondary expansion of a static pattern rule sees the stem for %
### file: Makefile
.SECONDEXPANSION:
all: a.x
a.x: %.x: $$(addsuffix .q,%) | %.d ; @echo $@ from $^ "|" $| stem $*
a.q a.d:;
### run: make
### stdout
a.x from a.q | a.d stem a

### case: secondary expansion of double-colon rules expands each rule's own text
### file: Makefile
.SECONDEXPANSION:
all:: $$@.1 ; @echo one $^
all:: $$@.2 ; @echo two $^
all.1 all.2:;
### run: make
### stdout
one all.1
two all.2

### case: intermediates are echoed on one line and left in place under -n
### file: Makefile
all: a.x b.x ; @:
%.x: %.y ; @touch $@
%.y: ; @touch $@
### run: make -n; ls
### stdout
touch a.y
touch a.x
touch b.y
touch b.x
:
rm a.y b.y
Makefile

### case: an intermediate named also under .PRECIOUS is not removed
### file: Makefile
all: a.x ; @:
%.x: %.y ; @touch $@
%.y: ; @touch $@
.INTERMEDIATE: a.y
.PRECIOUS: a.y
### run: make; ls
### stdout
Makefile
a.x
a.y

### case: a pattern target with a quoted percent before its own keeps the right stem
### file: Makefile
a\%%.x: ; @echo $@ stem $*
### run: make 'a%b.x'
### stdout
a%b.x stem b
