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
