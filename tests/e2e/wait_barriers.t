# .WAIT in prerequisite lists and .NOTPARALLEL with prerequisites. The
# order is proven by the recipes: markers left by finished jobs, and
# rendezvous directories that only fill up when jobs run together.
### case: under -j4 the prerequisites after .WAIT start once those before it finished; each side still runs in parallel
### file: Makefile
all: a b .WAIT c d
	@cat a.seen b.seen c.seen d.seen
a b c d:
	@before="$$(ls *.done 2>/dev/null)"; mkdir -p run-$(side); touch run-$(side)/$@; \
	 n=0; while [ $$(ls run-$(side) | wc -l) -lt 2 ] && [ $$n -lt 200 ]; do sleep 0.05; n=$$((n+1)); done; \
	 echo $@ saw $$(ls run-$(side) | wc -l) together, done before: $$before > $@.seen; \
	 touch $@.done
a b: side = one
c d: side = two
### run: make -j4
### stdout
a saw 2 together, done before:
b saw 2 together, done before:
c saw 2 together, done before: a.done b.done
d saw 2 together, done before: a.done b.done

### case: .WAIT is in no automatic variable, nor a file; the dump shows it where it stands
### file: Makefile
all: a .WAIT b | c .WAIT d
	@echo '$$^=$^ $$+=$+ $$?=$? $$|=$|'
a b c d: ; @:
### run: make; make -pq | grep -e '^all:' -e '^\.WAIT' -e 'WAIT:'
### stdout
$^=a b $+=a b $?=a b $|=c d
all: a .WAIT b | c .WAIT d

### case: .WAIT changes nothing about what is out of date, and serially keeps the written order
### file: Makefile
all: a .WAIT b c
	@echo all from $?; touch all
a b c: ; @echo $@; touch $@
### run: make -j1; make -j4; sleep 0.01; touch b; make -j4
### stdout
a
b
c
all from a b c
make: `all' is up to date.
all from b

### case: .WAIT in a static pattern rule and in an order-only list under -j4
### file: Makefile
all: x.out | late
	@echo all
x.out: %.out: %.a .WAIT %.b
	@echo $@ from $^
x.a: ; @sleep 0.2; touch x.a.done; echo x.a
x.b: ; @test -f x.a.done && echo x.b
late: | first .WAIT second
first: ; @sleep 0.2; touch first.done
second: ; @test -f first.done && echo second after first
### run: make -j4 | sort
### stdout
all
second after first
x.a
x.b
x.out from x.a x.b

### case: .NOTPARALLEL with prerequisites makes only their prerequisites one at a time
### file: Makefile
.NOTPARALLEL: serial
all: serial parallel
	@echo serial at most $$(sort -n serial.counts | tail -1) at once
	@echo parallel saw $$(sort -n parallel.counts | tail -1) together
serial: s1 s2 s3
parallel: p1 p2
s1 s2 s3:
	@mkdir -p srun; touch srun/$@; ls srun | wc -l >> serial.counts; sleep 0.2; rm srun/$@
p1 p2:
	@mkdir -p prun; touch prun/$@; \
	 n=0; while [ $$(ls prun | wc -l) -lt 2 ] && [ $$n -lt 200 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls prun | wc -l >> parallel.counts
### run: make -j4
### stdout
serial at most 1 at once
parallel saw 2 together

### case: .WAIT among the prerequisites of .NOTPARALLEL is no file
### file: Makefile
.NOTPARALLEL: a .WAIT b
all: a b
a: x y ; @echo $@ from $^
b: ; @:
x: ; @sleep 0.2; touch x.done
y: ; @test -f x.done && echo y after x
### run: make -j4
### stdout
y after x
a from x y

### case: under -k a failure before a .WAIT keeps what follows from starting, serially and under -j4; .NOTPARALLEL prerequisites all go on
### file: Makefile
all: a b .WAIT c d
a: ; @sleep 0.2; echo a
b: ; @exit 1
c d: ; @echo $@
.NOTPARALLEL: tests
tests: t1 t2 t3
t1 t2 t3: ; @echo $@; test $@ != t1
.INTERMEDIATE: mid
out: mid ; @echo $@
mid: b .WAIT c ; @echo $@
### run: make -k; make -k -j4; make -k -j4 tests; make -k out; touch out; make -k out
### stdout
a
a
t1
t2
t3
### stderr
make: *** [b] Error 1
make: Target `all' not remade because of errors.
make: *** [b] Error 1
make: Target `all' not remade because of errors.
make: *** [t1] Error 1
make: Target `tests' not remade because of errors.
make: *** [b] Error 1
make: Target `out' not remade because of errors.
make: *** [b] Error 1
make: Target `out' not remade because of errors.
### status: 2

