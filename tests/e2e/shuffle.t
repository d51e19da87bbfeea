# --shuffle[=MODE]: the order in which each target's prerequisites are
# considered and started is permuted; $^ and $+ keep the written order, and
# .WAIT, order-only prerequisites and .NOTPARALLEL still hold.
### case: reverse visibly reverses the start order within each run between .WAIT marks (order-only ones included)
### file: Makefile
all: a b .WAIT c d | e
	@echo all from $^ $+ '|' $|
a b c d e: ; @echo $@
### run: make --shuffle=reverse; make --shuffle=none
### stdout
b
a
e
d
c
all from a b c d a b c d | e
a
b
c
d
e
all from a b c d a b c d | e

### case: a seed replays the same order, in the top-level run and in a sub-make it is passed to
### file: Makefile
all: p1 p2 p3 p4 p5 p6 p7 p8
	@echo
p1 p2 p3 p4 p5 p6 p7 p8: ; @printf '%s ' $@
sub: ; @echo "$(findstring --shuffle=4242,$(MAKEFLAGS))"; $(MAKE) -s --no-print-directory
### run: make --shuffle=none > written; make --shuffle=4242 > one; cmp -s written one || echo permuted; make --shuffle=4242 > two; make -s --shuffle=4242 sub > three; cmp one two && echo same; head -1 three; tail -n +2 three | cmp - one && echo sub-make same; tr ' ' '\n' < one | grep . | sort | paste -sd' '
### stdout
permuted
same
--shuffle=4242
sub-make same
p1 p2 p3 p4 p5 p6 p7 p8

### case: a failed recipe names the random seed, and that seed replays the order
### file: Makefile
all: p1 p2 p3 p4 p5 p6 p7 p8 fail
p1 p2 p3 p4 p5 p6 p7 p8: ; @echo $@ >> order
fail: ; @exit 3
### run: make -k --shuffle 2> err; seed=$(sed -n 's/.*Error 3 shuffle=\([0-9]*\)$/\1/p' err); mv order first; make -k --shuffle=$seed 2> err2; cmp first order && echo replayed; sed "s/=$seed\$/=SEED/" err2
### stdout
replayed
make: *** [fail] Error 3 shuffle=SEED
make: Target `all' not remade because of errors.

### case: a restart after remaking a makefile keeps the seed of the run
### file: Makefile
include inc.mk
all: p1 p2 fail
p1 p2: ; @:
fail: ; @exit 3
inc.mk: ; @echo '# made' > $@; echo '$(filter --shuffle%,$(MAKEFLAGS))' | sed 's/.*=//' > seed
### run: make -k --shuffle 2> err; sed "s/=$(cat seed)\$/=SEED/" err
### stdout
Makefile:1: inc.mk: No such file or directory
make: *** [fail] Error 3 shuffle=SEED
make: Target `all' not remade because of errors.

### case: .WAIT and .NOTPARALLEL still hold under -j4 with a random order
### file: Makefile
.NOTPARALLEL: serial
all: serial a b .WAIT c
	@echo serial at most $$(sort -n counts | tail -1) at once
serial: s1 s2 s3 s4
s1 s2 s3 s4:
	@mkdir -p run; touch run/$@; ls run | wc -l >> counts; sleep 0.1; rm run/$@
a b: ; @sleep 0.2; touch $@.done
c: ; @test -f a.done && test -f b.done && echo c after a and b
### run: make -j4 --shuffle=1; rm -f counts *.done; make -j4 --shuffle=2 -B
### stdout
c after a and b
serial at most 1 at once
c after a and b
serial at most 1 at once

### case: reverse keeps each .WAIT where it stands under -j4
### file: Makefile
all: a b .WAIT c d
a b: ; @sleep 0.2; touch $@.done
c d: ; @test -f a.done && test -f b.done && echo $@ after a and b
### run: make -j4 --shuffle=reverse | sort
### stdout
c after a and b
d after a and b

### case: without a random seed nothing is added to a failure, and reverse passes itself on
### file: Makefile
all: ; @echo "$(filter --shuffle%,$(MAKEFLAGS))"; exit 3
### run: make --shuffle=reverse; make --shuffle=none
### stdout
--shuffle=reverse

### stderr
make: *** [all] Error 3
make: *** [all] Error 3
### status: 2

### case: a bad mode
### file: Makefile
all: ; @:
### run: make --shuffle=sideways
### stderr
make: *** invalid --shuffle mode `sideways': use random, reverse, none or a number.  Stop.
### status: 2

### case: .FEATURES names the features of today's makefiles
### file: Makefile
$(info $(filter grouped-target extra-prereqs notintermediate shuffle,$(.FEATURES)))
all: ; @:
### run: make
### stdout
grouped-target extra-prereqs notintermediate shuffle
