# The implicit search remembers, for the names one prerequisite pattern
# gives in one directory, that no file record and no directory entry is one
# of them, and that a nested search for such a name failed. Sources of one
# directory searched after others must still find their own chains.

### case: chains of later sources in a directory after chains that failed
### file: src/a.c mtime=-3600
x
### file: src/b.c mtime=-3600
x
### file: src/c.c mtime=-3600
x
### file: src/RCS/c.y,v
### file: src/d.c mtime=-3600
x
### file: src/SCCS/s.d.l
### file: src/f.c mtime=-3600
x
### file: src/g.c mtime=-3600
x
### file: vp/src/g.w,v
### file: src/h.c mtime=-3600
x
### file: Makefile
all: src/a.c src/b.c src/c.c src/d.c src/e.c src/f.c src/g.c x.zz src/h.c
src/e.y: ; @echo make $@
vpath %.w,v vp
CO = @echo co
GET = @echo get
%.c: %.y ; @echo yacc $< $@
%.c: %.l ; @echo lex $< $@
%.c: %.w ; @echo ctangle $< $@
# The record src/RCS/h.y,v is entered only when x.zz is searched.
%.zz: src/RCS/h.y,v ; @echo zz $@
src/RCS/%.y,v: ; @echo make $@
### run: make
### stdout
co src/RCS/c.y,v src/c.y
yacc src/c.y src/c.c
get -Gsrc/d.l src/SCCS/s.d.l
lex src/d.l src/d.c
make src/e.y
yacc src/e.y src/e.c
co vp/src/g.w,v src/g.w
ctangle src/g.w src/g.c
make src/RCS/h.y,v
zz x.zz
### status: 0

### case: a vpath given during the run reaches a chain that failed before
### file: src/a.c mtime=-3600
x
### file: src/b.c mtime=-3600
x
### file: src/g.c mtime=-3600
x
### file: vp/src/g.w,v
### file: Makefile
all: src/a.c src/b.c setvp src/g.c
CO = @echo co
%.c: %.w ; @echo ctangle $< $@
setvp: ; @echo vpath now$(eval vpath %.w,v vp)
### run: make
### stdout
vpath now
co vp/src/g.w,v src/g.w
ctangle src/g.w src/g.c
### status: 0

### case: with debugging output every nested search is shown
### file: src/a.c
### file: src/b.c
### file: Makefile
all: src/a.c src/b.c
### run: make --debug=i | grep -c "Looking for a rule with intermediate file .src/[ab]\.[ylw]'"
### stdout
6
### status: 0

### case: names of one directory that end alike, each with what sets it apart
### file: a.c mtime=-3600
x
### file: b.c mtime=-3600
x
### file: lib_x.c mtime=-3600
x
### file: u_test.c mtime=-3600
x
### file: u.tpl mtime=-60
x
### file: d.c mtime=-3600
x
### file: e.c,v mtime=-60
### file: Makefile
all: a.c b.c lib_x.c u_test.c d.c e.c
b.c: b.y
b.y: ; @echo make $@
d.c: | d.w
d.w: ; @echo make $@
CO = @echo co
%.c: %.y ; @echo yacc $< $@
%.c: %.w ; @echo ctangle $< $@
lib%.c: FORCE ; @echo lib $@
FORCE:
%_test.c: %.tpl ; @echo tpl $< $@
### run: make
### stdout
make b.y
yacc b.y b.c
lib lib_x.c
tpl u.tpl u_test.c
make d.w
ctangle d.w d.c
co e.c,v e.c
### status: 0

### case: a vpath given during the run reaches names of a directory searched before
### file: a.c mtime=-3600
x
### file: b.c mtime=-3600
x
### file: vp/b.y mtime=-60
x
### file: Makefile
all: a.c setvp b.c
setvp: ; @echo vpath now$(eval vpath %.y vp)
%.c: %.y ; @echo yacc $< $@
### run: make
### stdout
vpath now
yacc vp/b.y b.c
### status: 0

### case: objects of several directories, rules with a directory in their target
### file: src/a.c mtime=-3600
### file: src/b.c mtime=-3600
### file: alt/b.c mtime=-3600
### file: src/x/c.c mtime=-3600
### file: alt/c.c mtime=-3600
### file: src/x/d.c mtime=-3600
### file: Makefile
all: obj/a.o obj/b.o obj/x/c.o obj/x/d.o
obj/%.o: src/%.c ; @echo src $< $@
obj/x/%.o: alt/%.c ; @echo alt $< $@
### run: make
### stdout
src src/a.c obj/a.o
src src/b.c obj/b.o
alt alt/c.c obj/x/c.o
src src/x/d.c obj/x/d.o
### status: 0

### case: a directory searched after another one finds its own chains
### file: a/x.c mtime=-3600
x
### file: b/y.c mtime=-3600
x
### file: b/y.y mtime=-60
x
### file: c/w.c mtime=-3600
x
### file: c/RCS/w.y,v mtime=-60
### file: d/v.c mtime=-3600
x
### file: d/SCCS/s.v.c mtime=-60
### file: Makefile
all: a/x.c b/x.c b/y.c c/x.c c/w.c d/v.c
CO = @echo co
GET = @echo get
%.c: %.y ; @echo yacc $< $@
### file: b/x.c mtime=-3600
x
### file: c/x.c mtime=-3600
x
### run: make
### stdout
yacc b/y.y b/y.c
co c/RCS/w.y,v c/w.y
yacc c/w.y c/w.c
get -Gd/v.c d/SCCS/s.v.c
### status: 0

# Two candidates whose first prerequisites end alike but whose stems differ
# (targets `%.o` and `%o`) name two different files: a later name of the
# directory failing the same way must leave both recorded impossible, as
# its own search would. Here src/b..c stays impossible although the other
# target of a rule made later names src/b..cc.
### case: a second candidate of the same family with another stem is recorded impossible too
### file: src/a.o mtime=-3600
### file: src/b.o mtime=-3600
### file: src/b..zz mtime=-3600
### file: Makefile
all: src/a.o src/b.o src/b..mx src/b..o
%.o: %.c ; @echo cc $@
%o: %.c ; @echo cco $@
%.c:: %.cc ; @echo term $@
%.mx %.cc: %.zz ; @echo mx $@
### run: make -r
### stdout
mx src/b..mx
### stderr
make: *** No rule to make target `src/b..o', needed by `all'.  Stop.
### status: 2

### case: the names the second candidate records impossible are counted in the dump
### file: src/a.o mtime=-3600
### file: src/b.o mtime=-3600
### file: src/c.o mtime=-3600
### file: Makefile
all: src/a.o src/b.o src/c.o
%.o: %.c ; @echo cc $@
%o: %.c ; @echo cco $@
%.c:: %.cc ; @echo term $@
### run: make -r -p -q | grep '^# src .*impossibilities'
### stdout
# src (device {{*}}, inode {{*}}): 5 files, 6 impossibilities.
### status: 0

# A name ending in a slash is matched whole, so names that end alike there
# share nothing: each search looks at the directories its own name gives.
### case: names ending in a slash are each searched
### dir: src
### file: Makefile
all: src/x/ src/y/
%:: %.cc ; @echo any-cc $@
### run: make -r -p -n -k 2>/dev/null | grep "could not be stat'd" | sort
### stdout
# src/x: could not be stat'd.
# src/y: could not be stat'd.
### status: 0
