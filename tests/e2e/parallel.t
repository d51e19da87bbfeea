# Parallel jobs, the job-slot pool shared with recursive invocations, and the
# failure of one job among several.
#
# Concurrency is measured by the recipes themselves: each job adds an entry
# to running/ while it runs and logs how many entries it saw.
### case: -j3 runs three independent jobs at once
### file: Makefile
all: a b c
	@sort -n counts | tail -1
a b c:
	@mkdir -p running; touch running/$@; \
	 n=0; while [ $$(ls running | wc -l) -lt 3 ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls running | wc -l >> counts
### run: make -j3
### stdout
3
### case: -j2 never runs more than two jobs
### file: Makefile
all: a b c d
	@sort -n counts | tail -1
a b c d:
	@mkdir -p running; touch running/$@; ls running | wc -l >> counts; sleep 0.2; rm running/$@
### file: serial.mk
.NOTPARALLEL:
include Makefile
### run: make -j2; rm counts; make -j1 -B; rm counts; make -B -j4 -f serial.mk
### stdout
2
1
1
### case: -j2 with a rendezvous proves two ran together and the third waited
### file: Makefile
all: a b c
	@sort -n counts | tail -1; cat order
a b:
	@mkdir -p running; touch running/$@; \
	 n=0; while [ $$(ls running | wc -l) -lt 2 ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls running | wc -l >> counts; rm running/$@
c: a b
	@echo c after a and b > order
### run: make -j2
### stdout
2
c after a and b
### case: a failure under -j waits for the other jobs and fails
### file: Makefile
all: slow fail
slow:
	@touch slow.started; while [ ! -f fail.done ]; do sleep 0.05; done; sleep 0.5; echo slow finished
fail:
	@while [ ! -f slow.started ]; do sleep 0.05; done; touch fail.done; false
### run: make -j2
### stdout
slow finished
### stderr
make: *** [fail] Error 1
make: *** Waiting for unfinished jobs....
### status: 2
### case: a failure under -j -k lets the other jobs go on
### file: Makefile
all: slow fail more
slow:
	@touch slow.started; while [ ! -f fail.done ]; do sleep 0.05; done; echo slow finished
fail:
	@while [ ! -f slow.started ]; do sleep 0.05; done; touch fail.done; false
more: slow
	@echo more made
### run: make -j2 -k
### stdout
slow finished
more made
### stderr
make: *** [fail] Error 1
make: Target `all' not remade because of errors.
### status: 2
### case: recursive invocations share one pool of -j3 slots
### file: Makefile
all: s1 s2
	@sort -n counts | tail -1 | sed 's/^ *//' | awk '{ print ($$1 <= 3) ? "at most 3" : "too many: " $$1 }'
	@wc -l < counts | sed 's/^ *//'
s1 s2: running
	@$(MAKE) --no-print-directory -f sub.mk $(if $(filter s1,$@),one,two)
running:
	@mkdir running
### file: sub.mk
one: o1 o2 o3
two: t1 t2 t3
o1 o2 o3 t1 t2 t3:
	@touch running/$@; ls running | wc -l >> counts; sleep 0.3; rm running/$@
### run: make -j3
### stdout
at most 3
6
### case: a sub-make started without $(MAKE) runs serially with a warning
### file: Makefile
M = make
all:
	@$(M) --no-print-directory -f sub.mk
### file: sub.mk
x: a b
a b:
	@true
### run: make -j2
### stderr
make[1]: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: a sub-make given its own -j leaves the pool
### file: Makefile
all:
	@$(MAKE) --no-print-directory -j2 -f sub.mk
### file: sub.mk
x: a b
a b:
	@true
### run: make -j3
### stderr
make[1]: warning: -jN forced in submake: disabling jobserver mode.
### case: a huge -j gives every job its slot and never blocks on the token pipe
### file: Makefile
JOBS := $(shell seq 40)
all: $(JOBS) ; @ls done | wc -l
$(JOBS): ; @sleep 0.2; mkdir -p done; touch done/$@
### run: make -j65535
### stdout
40
### timeout: 30
### case: a load limit that is never reached holds nothing back
### file: Makefile
all: a b
	@sort -n counts | tail -1
a b:
	@mkdir -p running; touch running/$@; \
	 n=0; while [ $$(ls running | wc -l) -lt 2 ] && [ $$n -lt 400 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls running | wc -l >> counts
### run: make -j2 -l 10000
### stdout
2
### case: a load limit that is reached runs one job at a time
### file: Makefile
all: a b c d
	@sort -n counts | tail -1
a b c d:
	@mkdir -p running; touch running/$@; ls running | wc -l >> counts; sleep 0.2; rm running/$@
### run: make -j4 -l 0.001
### stdout
1
