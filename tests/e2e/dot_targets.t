# Special targets: .PHONY, .PRECIOUS, .INTERMEDIATE, .SECONDARY,
# .DELETE_ON_ERROR, .IGNORE, .SILENT, .EXPORT_ALL_VARIABLES,
# .SECONDEXPANSION, and the removal of intermediate files.
### case: phony target runs even when a file of its name exists
### file: clean mtime=-10
### file: Makefile
.PHONY: clean
clean:
	@echo cleaning
### run: make clean
### stdout
cleaning
### status: 0

### case: phony prerequisite without a rule is a target and always out of date
### file: Makefile
.PHONY: all
out: all
	@echo out made
### run: touch out && make
### stdout
out made
### status: 0

### case: explicit intermediate is removed after use, echoed on one line
### file: a.y mtime=-10
source
### file: b.y mtime=-10
source
### file: Makefile
.INTERMEDIATE: a.x b.x
prog: a.x b.x
	@cat $^ > $@
%.x: %.y
	@cp $< $@
### run: make && ls
### stdout
rm a.x b.x
Makefile
a.y
b.y
prog
### status: 0

### case: intermediate found through a rule chain is removed
### file: a.y mtime=-10
source
### file: Makefile
prog: a.z
	@cat $< > $@
%.z: %.x
	@cp $< $@
%.x: %.y
	@cp $< $@
### run: make && ls
### stdout
rm a.x
Makefile
a.y
a.z
prog
### status: 0

### case: secondary intermediate is kept
### file: a.y mtime=-10
source
### file: Makefile
.SECONDARY: a.x
prog: a.x
	@cat $< > $@
%.x: %.y
	@cp $< $@
### run: make && ls
### stdout
Makefile
a.x
a.y
prog
### status: 0

### case: .SECONDARY without prerequisites keeps every intermediate
### file: a.y mtime=-10
source
### file: Makefile
.SECONDARY:
.INTERMEDIATE: b.x
prog: a.x b.x
	@cat $^ > $@
%.x: %.y
	@cp $< $@
b.x:
	@echo b > $@
### run: make && ls
### stdout
Makefile
a.x
a.y
b.x
prog
### status: 0

### case: precious intermediate is not removed
### file: a.y mtime=-10
source
### file: Makefile
.INTERMEDIATE: a.x
.PRECIOUS: a.x
prog: a.x
	@cat $< > $@
%.x: %.y
	@cp $< $@
### run: make && ls
### stdout
Makefile
a.x
a.y
prog
### status: 0

### case: precious pattern protects intermediates it makes
### file: a.y mtime=-10
source
### file: Makefile
.PRECIOUS: %.x
prog: a.x
	@cat $< > $@
%.x: %.y
	@cp $< $@
### run: make && ls
### stdout
Makefile
a.x
a.y
prog
### status: 0

### case: under -n intermediates are echoed as removed but kept
### file: a.y mtime=-10
source
### file: Makefile
.INTERMEDIATE: a.x
prog: a.x
	cat $< > $@
%.x: %.y
	cp $< $@
### run: make -n && ls
### stdout
cp a.y a.x
cat a.x > prog
rm a.x
Makefile
a.y
### status: 0

### case: an intermediate that existed before the run is kept
### file: a.y mtime=-10
source
### file: a.x mtime=-5
made
### file: Makefile
.INTERMEDIATE: a.x
prog: a.x
	@cat $< > $@
### run: make && ls
### stdout
Makefile
a.x
a.y
prog
### status: 0

### case: an intermediate that was never needed is neither echoed nor removed
### file: prog mtime=-1
### file: a.y mtime=-10
### file: Makefile
.INTERMEDIATE: a.x
prog: a.x
	@cat $< > $@
%.x: %.y
	@cp $< $@
### run: make -s && ls
### stdout
Makefile
a.y
prog
### status: 0

### case: silent mode removes intermediates without the echo
### file: a.y mtime=-10
source
### file: Makefile
prog: a.z
	@cat $< > $@
%.z: %.x
	@cp $< $@
%.x: %.y
	@cp $< $@
### run: make -s && ls
### stdout
Makefile
a.y
a.z
prog
### status: 0

### case: .DELETE_ON_ERROR removes a half-made target
### file: Makefile
.DELETE_ON_ERROR:
out:
	@echo partial > $@; false
### run: make; ls
### stdout
Makefile
### stderr
make: *** [out] Error 1
make: *** Deleting file `out'
### status: 0

### case: without .DELETE_ON_ERROR the half-made target stays
### file: Makefile
out:
	@echo partial > $@; false
### run: make; ls
### stdout
Makefile
out
### stderr
make: *** [out] Error 1
### status: 0

### case: .IGNORE with a prerequisite affects that target only
### file: Makefile
.IGNORE: a
all: a b
a:
	@false
	@echo a goes on
b:
	@false
	@echo b goes on
### run: make
### stdout
a goes on
### stderr
make: [a] Error 1 (ignored)
make: *** [b] Error 1
### status: 2

### case: .IGNORE without prerequisites ignores every error
### file: Makefile
.IGNORE:
all:
	@false
	@echo still here
### run: make
### stdout
still here
### stderr
make: [all] Error 1 (ignored)
### status: 0

### case: .SILENT with a prerequisite silences that target only
### file: Makefile
.SILENT: a
all: a b
a:
	echo in a
b:
	echo in b
### run: make
### stdout
in a
echo in b
in b
### status: 0

### case: .SILENT without prerequisites silences everything
### file: Makefile
.SILENT:
all:
	echo quiet
### run: make
### stdout
quiet
### status: 0

### case: .SILENT named only as a prerequisite has no effect
### file: .SILENT mtime=-10
### file: Makefile
all: .SILENT
	echo loud
### run: make all
### stdout
echo loud
loud
### status: 0

### case: .EXPORT_ALL_VARIABLES exports makefile variables to recipes
### file: Makefile
.EXPORT_ALL_VARIABLES:
GREETING = hello
all:
	@echo "$$GREETING"
### run: make
### stdout
hello
### status: 0

### case: secondary expansion computes prerequisites from the target
### file: a.c mtime=-10
### file: Makefile
.SECONDEXPANSION:
a.o: $$(patsubst %.o,%.c,$$@)
	@echo $@ from $^
### run: make
### stdout
a.o from a.c
### status: 0

### case: secondary expansion to nothing removes the prerequisite
### file: Makefile
.SECONDEXPANSION:
NOTHING =
all: $$(NOTHING) x
	@echo [$^]
x: ; @:
### run: make
### stdout
[x]
### status: 0

### case: secondary expansion of a static pattern rule sees the stem
### file: foo.src mtime=-10
### file: Makefile
.SECONDEXPANSION:
foo.out: %.out: $$*.src | $$(addsuffix .dir,%)
	@echo $@: $^ order-only $|
foo.dir: ; @:
### run: make
### stdout
foo.out: foo.src order-only foo.dir
### status: 0

### case: static pattern rule fills the stem into its prerequisites
### file: x.c mtime=-10
### file: Makefile
x.o: %.o: %.c \%.lit
	@echo $@ from $^ stem $*
%.lit: ; @:
### run: make
### stdout
x.o from x.c %.lit stem x
### status: 0

### case: order-only prerequisites after a bar
### file: Makefile
t: a | c d
	@echo normal [$^] order-only [$|]
a c d: ; @:
### run: make
### stdout
normal [a] order-only [c d]
### status: 0
