# What is remade, in what order, and the messages of the update engine.
### case: an up-to-date target with a recipe
### file: Makefile mtime=-100
all: dep ; @echo making
### file: all mtime=-10
### file: dep mtime=-50
### run: make
### stdout
make: `all' is up to date.
### case: a phony goal has nothing to be done
### file: Makefile mtime=-100
.PHONY: all
all: ;
### run: make
### stdout
make: Nothing to be done for `all'.
### case: an existing goal without a recipe has nothing to be done
### file: Makefile mtime=-100
all: dep
### file: all mtime=-10
### file: dep mtime=-50
### run: make
### stdout
make: Nothing to be done for `all'.
### case: a target without a recipe is not remade for a newer prerequisite
### file: Makefile mtime=-100
all: dep
### file: all mtime=-50
### file: dep mtime=-10
### run: make
### stdout
make: Nothing to be done for `all'.
### case: -s silences the up-to-date messages
### file: Makefile mtime=-100
all: dep ; @echo making
other: ;
### file: all mtime=-10
### file: dep mtime=-50
### run: make -s all other
### case: each goal gets its own message
### file: Makefile mtime=-100
a: ; @echo a
b: ; @echo b
.PHONY: c
c: ;
### file: a mtime=-10
### run: make a b c
### stdout
make: `a' is up to date.
b
make: Nothing to be done for `c'.
### case: prerequisites are made depth first, in order
### file: Makefile mtime=-100
all: x y ; @echo all
x: z ; @echo x
y: ; @echo y
z: ; @echo z
### run: make
### stdout
z
x
y
all
### case: a newer prerequisite remakes the target, an older one does not
### file: Makefile mtime=-100
all: new old ; @echo all
new: ; @echo new
old: ; @echo old
### file: all mtime=-50
### file: new mtime=-10
### file: old mtime=-80
### run: make
### stdout
all
### case: a missing prerequisite is made, then the target
### file: Makefile mtime=-100
all: gen ; @echo all; touch all
gen: ; @echo gen > gen
### file: all mtime=-50
### run: make && make
### stdout
all
make: `all' is up to date.
### case: an order-only prerequisite is made first but does not remake the target
### file: Makefile mtime=-100
t: | o ; @echo t
o: ; @echo o
### file: t mtime=-10
### run: make
### stdout
o
### case: a newer order-only prerequisite does not remake the target
### file: Makefile mtime=-100
t: | o ; @echo t
### file: t mtime=-50
### file: o mtime=-10
### run: make
### stdout
make: `t' is up to date.
### case: -B remakes an up-to-date target that has a recipe
### file: Makefile mtime=-100
all: dep ; @echo all
dep: ; @echo dep
### file: all mtime=-10
### file: dep mtime=-50
### run: make -B
### stdout
dep
all
### case: a missing file with no rule and no parent
### file: Makefile mtime=-100
all: ; @echo all
### run: make missing
### stderr
make: *** No rule to make target `missing'.  Stop.
### status: 2
### case: a missing prerequisite with no rule names its parent
### file: Makefile mtime=-100
all: missing ; @echo all
### run: make
### stderr
make: *** No rule to make target `missing', needed by `all'.  Stop.
### status: 2
### case: -k reports a missing prerequisite and goes on with other goals
### file: Makefile mtime=-100
all: missing ; @echo all
other: ; @echo other
### run: make -k all other
### stdout
other
### stderr
make: *** No rule to make target `missing', needed by `all'.
make: Target `all' not remade because of errors.
### status: 2
### case: a circular dependency is dropped with one message
### file: Makefile mtime=-100
a: b ; @echo a
b: a ; @echo b
### run: make
### stdout
b
a
### stderr
make: Circular b <- a dependency dropped.
### case: a double-colon target without prerequisites is always remade
### file: Makefile mtime=-100
t:: ; @echo t
### file: t mtime=-10
### run: make
### stdout
t
### case: double-colon entries are decided one by one
### file: Makefile mtime=-100
t:: a ; @echo one
t:: b ; @echo two
### file: t mtime=-50
### file: a mtime=-10
### file: b mtime=-80
### run: make
### stdout
one
### case: double-colon entries run in order
### file: Makefile mtime=-100
t:: ; @echo one
t:: ; @echo two
### run: make
### stdout
one
two
### case: a missing intermediate with old prerequisites needs no remake
### file: Makefile mtime=-100
.INTERMEDIATE: mid
t: mid ; @echo t
mid: src ; @echo mid
### file: t mtime=-10
### file: src mtime=-50
### run: make
### stdout
make: `t' is up to date.
### case: a missing intermediate is made when its prerequisite is newer
### file: Makefile mtime=-100
.INTERMEDIATE: mid
t: mid ; @echo t
mid: src ; @echo mid
### file: t mtime=-50
### file: src mtime=-10
### run: make -s
### stdout
mid
t
### case: basic debug output traces the decisions
### file: Makefile mtime=-100
all: dep ; @echo all
dep: ; @echo dep
### run: make --debug=b
### stdout contains
Updating goal targets....
 File `all' does not exist.
   File `dep' does not exist.
  Must remake target `dep'.
dep
  Successfully remade target file `dep'.
Must remake target `all'.
all
Successfully remade target file `all'.
### case: verbose debug output compares each prerequisite
### file: Makefile mtime=-100
all: old new | oo ; @echo all
### file: all mtime=-50
### file: old mtime=-80
### file: new mtime=-10
### file: oo mtime=-5
### run: make -r --debug=v
### stdout contains
Considering target file `all'.
  Considering target file `old'.
   Finished prerequisites of target file `old'.
  No need to remake target `old'.
  Considering target file `new'.
   Finished prerequisites of target file `new'.
  No need to remake target `new'.
  Considering target file `oo'.
   Finished prerequisites of target file `oo'.
  No need to remake target `oo'.
 Finished prerequisites of target file `all'.
 Prerequisite `old' is older than target `all'.
 Prerequisite `new' is newer than target `all'.
 Prerequisite `oo' is order-only for target `all'.
Must remake target `all'.
all
Successfully remade target file `all'.
### case: verbose debug output for files already considered and without recipes
### file: Makefile mtime=-100
all: a b
a: c
b: c
### file: all mtime=-10
### file: a mtime=-20
### file: b mtime=-20
### file: c mtime=-50
### run: make -r --debug=v
### stdout contains
    Considering target file `c'.
    Pruning file `c'.
 Prerequisite `a' is older than target `all'.
No recipe for `all' and no prerequisites actually changed.
No need to remake target `all'.
make: Nothing to be done for `all'.
### case: a failed prerequisite gives up on the target
### file: Makefile mtime=-100
all: bad ; @echo all
bad: ; @exit 3
### run: make -k --debug=v
### stdout contains
Giving up on target file `all'.
### stderr
make: *** [bad] Error 3
make: Target `all' not remade because of errors.
### status: 2
### case: the circular message names the targets of the inner cycle
### file: Makefile mtime=-100
all: a ; @echo all
a: b ; @echo a
b: c ; @echo b
c: a ; @echo c
### run: make
### stdout
c
b
a
all
### stderr
make: Circular c <- a dependency dropped.
### case: a file dated in the future gives the warning once
### file: Makefile mtime=-100
all: f1 f2 ; @:
### file: f1 mtime=1000
### file: f2 mtime=2000
### run: make
### stderr
make: Warning: File `f1' has modification time {{*}} s in the future
make: warning:  Clock skew detected.  Your build may be incomplete.
### case: a low-resolution target with a fine time stamp is warned about
### file: Makefile mtime=-100
.LOW_RESOLUTION_TIME: t
t: dep ; @echo t
### file: dep mtime=-50
### run: touch t && make
### stdout
make: `t' is up to date.
### stderr
make: *** Warning: .LOW_RESOLUTION_TIME file `t' has a high resolution time stamp
### case: -L takes the time of a newer symbolic link
### file: Makefile mtime=-100
t: dep ; @echo remade
### file: t mtime=-20
### file: real mtime=-50
### run: ln -s real dep && make && make -L
### stdout
make: `t' is up to date.
remade
### case: -L counts a dangling link as existing
### file: Makefile mtime=-100
t: dep ; @echo remade
### file: t mtime=-20
### run: ln -s nothing dep && make -L
### stdout
remade
### case: -lNAME finds a library in the current directory, shared first
### file: Makefile mtime=-100
prog: -lzqxv ; @echo $^
### file: libzqxv.a mtime=-50
### file: libzqxv.so mtime=-50
### run: make
### stdout
libzqxv.so
### case: a .LIBPATTERNS word without a percent is reported
### file: Makefile mtime=-100
.LIBPATTERNS = lib%.a bad
vpath %.a lib
prog: -lzqxv ; @echo $^
### file: lib/libzqxv.a mtime=-50
### run: make
### stdout
lib/libzqxv.a
### stderr
make: .LIBPATTERNS element `bad' is not a pattern
### case: .DEFAULT serves files without a rule
### file: Makefile mtime=-100
all: x ; @echo all
.DEFAULT: ; @echo default $@
### run: make
### stdout
default x
all
### case: with -j parallel goals are collected over several passes
### file: Makefile mtime=-100
all: a b ; @echo all
a: ; @sleep 0.5; echo a
b: ; @echo b
### run: make -j2
### stdout
b
a
all
### case: later double-colon entries wait, but their prerequisites are made
### file: Makefile mtime=-100
t:: ; @sleep 0.5; echo one
t:: p ; @echo two
p: ; @echo p
### run: make -j2
### stdout
p
one
two
### case: two parallel goals both finish before the run ends
### file: Makefile mtime=-100
a: ; @sleep 0.3; echo a
b: ; @sleep 0.1; echo b
### run: make -j2 a b
### stdout
b
a
### case: a failure kept quiet while remaking makefiles is reported when a goal needs it
### file: Makefile mtime=-100
-include missing.mk
all: missing.mk ; @echo all
missing.mk: nonexistent ; @echo making
### run: make
### stderr
make: *** No rule to make target `nonexistent', needed by `missing.mk'.  Stop.
### status: 2
### case: the quiet failure is reported once under -k
### file: Makefile mtime=-100
-include missing.mk
all: missing.mk ; @echo all
missing.mk: nonexistent ; @echo making
### run: make -k
### stderr
make: *** No rule to make target `nonexistent', needed by `missing.mk'.
make: Target `all' not remade because of errors.
### status: 2
### case: a one-target pattern rule runs once for each target
### file: Makefile mtime=-100
all: a.x b.x ; @echo all
%.x: ; @echo making $*
### run: make -r
### stdout
making a
making b
all
### case: a pattern rule with two targets runs once for both
### file: Makefile mtime=-100
all: p.one p.two ; @echo all
%.one %.two: ; @echo both $@
### run: make -r
### stdout
both p.one
all
### case: -W makes a prerequisite count as new
### file: Makefile mtime=-100
t: dep ; @echo remade
dep: ; @echo dep
### file: t mtime=-10
### file: dep mtime=-50
### run: make -W dep
### stdout
remade
### case: -o makes a prerequisite count as old and leaves it alone
### file: Makefile mtime=-100
t: dep ; @echo remade
dep: ; @echo dep
### file: t mtime=-50
### file: dep mtime=-10
### run: make -o dep
### stdout
make: `t' is up to date.

### case: a directory a recipe replaces is looked up again for the names after it
### file: d/a
### file: Makefile
all: d/a step d/b ; @echo done
step: ; @rm -rf d && mkdir d && touch d/b
### run: make
### stdout
done

### case: in a graph of hundreds of files, a file a recipe creates or removes is seen as it then is
### file: Makefile
N := $(shell seq 1 600)
T := $(N:%=t%)
$(shell touch $T c)
all: $T a b c ; @echo done
a: ; @touch b; rm -f c
b: ; @echo making b
c: ; @echo making c
$T: ;
### run: make
### stdout
making c
done

### case: in a graph of hundreds of files, the same under -j
### file: Makefile
N := $(shell seq 1 600)
T := $(N:%=t%)
$(shell touch $T c)
all: $T a .WAIT b c ; @echo done
a: ; @touch b; rm -f c
b: ; @echo making b
c: ; @echo making c
$T: ;
### run: make -j4
### stdout
making c
done

### case: in a graph of hundreds of files, a file $(file) writes is seen as it then is
### file: Makefile
N := $(shell seq 1 600)
T := $(N:%=t%)
$(shell touch $T)
all: $T a b ; @echo done
a: ; $(file >b)
b: ; @echo making b
$T: ;
### run: make
### stdout
done

### case: in a graph of hundreds of objects, only the one whose source is newer is remade
### file: Makefile
N := $(shell seq 1 700)
$(shell mkdir -p src obj && touch -d 2000-01-01 $(N:%=src/f%.c) && touch -d 2000-01-02 $(N:%=obj/f%.o) && touch -d 2000-01-03 src/f300.c src/f650.c)
all: $(N:%=obj/f%.o)
obj/%.o: src/%.c ; @echo $@
### run: make
### stdout
obj/f300.o
obj/f650.o

### case: in a graph of hundreds of files, a file this program's own messages go to is seen as it then is
### file: Makefile
N := $(shell seq 1 600)
$(shell touch $(N:%=t%) $(N:%=u%))
a: $(N:%=t%)
Y: out.txt ; @echo remaking Y
b: $(N:%=u%)
### file: out.txt mtime=-20
### file: Y mtime=-10
### run: make a Y b >>out.txt; cat out.txt
### stdout
make: Nothing to be done for `a'.
remaking Y
make: Nothing to be done for `b'.

### case: in a graph of hundreds of files, a directory the output of jobs is kept in is seen as it then is
### file: Makefile
all: ; +@$(MAKE) -s -f sub.mk
### file: sub.mk
N := $(shell seq 1 600)
$(shell touch $(N:%=t%) $(N:%=u%); touch -d '-20 sec' tmp)
all: $(N:%=t%) a X $(N:%=u%) ; @echo done
a: ; :
X: tmp ; @echo remaking X
### dir: tmp
### file: X mtime=-10
### run: TMPDIR=$PWD/tmp make -j2 -O
### stdout
remaking X
done

### case: in a graph of hundreds of files, the journal of the build trace is seen as the jobs left it
### file: Makefile
N := $(shell seq 1 600)
$(shell touch $(N:%=t%) $(N:%=u%); touch -d '-20 sec' trace.json)
all: $(N:%=t%) a Y $(N:%=u%) ; @echo done
a: ; :
Y: trace.json ; @echo remaking Y
### file: Y mtime=-10
### run: make -s --build-trace=trace.json
### stdout
remaking Y
done

### case: in a graph of hundreds of objects made by a later rule, the first rule's missing source does not stand for the source found
### file: Makefile
N := $(shell seq 1 700)
$(shell mkdir -p src obj && touch -d 2000-01-01 $(N:%=src/f%.s) && touch -d 2000-01-02 $(N:%=obj/f%.o) && touch -d 2000-01-03 src/f300.s)
all: $(N:%=obj/f%.o)
obj/%.o: src/%.c ; @echo cc $@
obj/%.o: src/%.s ; @echo as $@
### run: make
### stdout
as obj/f300.o
