# Corner cases of the target database, special targets, pattern rules and
# the update decision that the main groups leave out.
### case: goals written with leading ./ name the same target
### file: Makefile
foo: ; @echo made $@
### run: make ./foo; make ././foo; make .//foo
### stdout
made foo
made foo
made foo

### case: foo/./bar is not normalised
### file: Makefile
all: foo/./bar foo/bar
foo/./bar: ; @echo one $@
foo/bar: ; @echo two $@
### run: make -s
### stdout
one foo/./bar
two foo/bar

### case: order-only prerequisites of two rules are dumped after all normal ones
### file: Makefile
t: a | b
t: c | d
a b c d t: ; @:
### run: make -p -q t | grep '^t:'
### stdout
t: a c | b d

### case: a bar with nothing before it makes every prerequisite order-only
### file: Makefile
t: | c d
	@echo "[$^] [$|]"
c d: ; @:
### run: make
### stdout
[] [c d]

### case: an empty static-pattern stem drops a lone percent prerequisite
### file: Makefile
foo: foo%: % bar
	@echo "[$*] [$^]"
bar: ; @:
### run: make
### stdout
[] [bar]

### case: an escaped percent in a static pattern prerequisite stays literal
### file: x.c
### file: Makefile
x.o: %.o: \%.c %.c
### run: make -r -p -q x.o 2>/dev/null | grep '^x.o:'
### stdout
x.o: %.c x.c

### case: .NOTPARALLEL written only as a prerequisite does not serialise
### file: Makefile
all: a b
	@sort -n counts | tail -1
a b:
	@mkdir -p running; touch running/$@; \
	 n=0; while [ $$(ls running | wc -l) -lt 2 ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls running | wc -l >> counts
other: .NOTPARALLEL
### run: make -j2
### stdout
2

### case: .IGNORE written only as a prerequisite ignores nothing
### file: Makefile
all: ; @false
other: .IGNORE
### run: make
### stderr
make: *** [all] Error 1
### status: 2

### case: .INTERMEDIATE with .PRECIOUS keeps the file
### file: Makefile
all: x
	@echo all
x: ; @echo made x; touch x
.INTERMEDIATE: x
.PRECIOUS: x
### run: make; ls x
### stdout
made x
all
x

### case: a rule with a different prerequisite list is a second rule
### file: a.c
### file: Makefile
%.o: %.c %.h ; @echo with header
%.o: %.c ; @echo without header
### run: make -r a.o; touch a.h; make -r a.o
### stdout
without header
with header

### case: a suffix rule without a recipe makes no pattern rule
### file: a.c
### file: Makefile
.SUFFIXES:
.SUFFIXES: .c .o
.c.o: a.h
a.h: ; @:
### run: make -r a.o
### stderr
make: *** No rule to make target `a.o'.  Stop.
### status: 2

### case: a name ending in a slash is matched whole
### file: Makefile
all: xa/
x%: ; @echo "stem [$*] for $@"
### run: make -r
### stdout
stem [a/] for xa/

### case: an impossible prerequisite is rejected at once by a later search
### file: Makefile
all: a.o b.o
%.o: q.c ; @echo $@
%.c: %.y ; @echo $@
### run: make -k -r --debug=i 2>&1 | grep -E "impossible|intermediate file .q.c"
### stdout
   Looking for a rule with intermediate file `q.c'.
   Rejecting impossible rule prerequisite `q.c'.

### case: a terminal rule marks its prerequisite as searched
### file: x,v
### file: Makefile
CO = echo co
all: x
%:: %,v
	@echo check out $@ from $<
### run: make -r --debug=i 2>&1 | grep -c "implicit rule for .x,v"; make -r -s
### stdout
0
check out x from x,v

### case: a nested search never uses a match-anything rule
### file: a.c.in
### file: Makefile
%: %.in ; @echo copy $@
%.o: %.c ; @echo compile $@
### run: make -r a.o
### stderr
make: *** No rule to make target `a.o'.  Stop.
### status: 2

### case: a multi-target rule for a name with a directory makes its sibling there
### file: sub/foo.src
### file: Makefile
all: sub/foo.x1 sub/foo.x2
	@echo done
%.x1 %.x2: %.src
	@echo "make $@ stem $*"
### run: make -r
### stdout
make sub/foo.x1 stem sub/foo
done

### case: the RCS checkout line runs even under -n
### file: x,v
### file: Makefile
CO = echo co
all: x
### run: make -n
### stdout
echo co  x,v x
co x,v x

### case: -B does not remake an existing target that has no recipe
### file: t mtime=-5
### file: p mtime=-10
### file: Makefile
all: t
	@echo all
t: p
### run: make --debug=v 2>&1 | grep -E "remake target .t|No recipe"; make -B --debug=v 2>&1 | grep -E "remake target .t|No recipe"
### stdout
  No recipe for `t' and no prerequisites actually changed.
  No need to remake target `t'.
  No need to remake target `t'.

### case: a member of a missing archive must be made
### file: Makefile
lib.a(m.o):
	@echo make member $%
### run: make -r
### stdout
make member m.o

### case: a recipe of only @ and blanks runs nothing and is up to date
### file: Makefile
t:
	@  
### run: make; ls t 2>/dev/null || echo no t
### stdout
make: `t' is up to date.
no t

### case: -lNAME is found through vpath
### file: libs/libfoo.a
### file: Makefile
vpath %.a libs
all: -lfoo
	@echo "[$^]"
### run: make
### stdout
[libs/libfoo.a]

### case: a makefile named as a goal is only printed under -n
### file: Makefile
Makefile: dep ; echo remade > made
dep: ; @:
all: ; @echo all
### run: make -n Makefile; ls made 2>/dev/null || echo not remade
### stdout
:
echo remade > made
make: `Makefile' is up to date.
not remade

### case: a secondary expansion may start order-only prerequisites
### file: Makefile
.SECONDEXPANSION:
DEPS = b | c
a: $$(DEPS)
	@echo "[$^] [$|]"
b c: ; @:
### run: make
### stdout
[b] [c]

### case: a bar word in a pattern rule's second expansion makes the rest order-only
### file: x.c
### file: x.d
### file: Makefile
.SECONDEXPANSION:
%.o: $$*.c | $$*.d
	@echo "[$^] [$|]"
### run: make -r x.o
### stdout
[x.c] [x.d]

### case: a file named under .SECONDARY is an intermediate that is kept
### file: src mtime=-20
### file: a mtime=-5
### file: Makefile
a: x ; @echo remade a
x: src ; @echo made x; touch x
.SECONDARY: x
### run: make; ls x 2>/dev/null || echo no x
### stdout
make: `a' is up to date.
no x

### case: a stem without the directory part sorts after a shorter whole stem
### file: dir/foo.c
### file: dir/foo.x
### file: Makefile
%.o: %.c ; @echo from c $*
dir/%.o: dir/%.x ; @echo from x $*
### run: make -r dir/foo.o
### stdout
from x foo

### case: -B puts every prerequisite into $?
### file: t mtime=-1
### file: old mtime=-10
### file: new
### file: Makefile
t: old new ; @echo "[$?]"
### run: make; make -B
### stdout
[new]
[old new]

### case: -k under -n or -q does not add the not-remade line
### file: Makefile
all: x ; @echo all
### run: make -k -n; make -k -q; make -k
### stderr
make: *** No rule to make target `x', needed by `all'.
make: *** No rule to make target `x', needed by `all'.
make: *** No rule to make target `x', needed by `all'.
make: Target `all' not remade because of errors.
### status: 2

### case: a distance into the future of 99 seconds or more prints as an integer
### file: Makefile mtime=-100
all: f1 ; @:
### file: f1 mtime=1000
### run: make
### stderr
make: Warning: File `f1' has modification time 99{{*}} s in the future
make: warning:  Clock skew detected.  Your build may be incomplete.
