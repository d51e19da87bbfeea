# The job-slot pool as a recursive invocation finds it: which descriptors it
# trusts, and the single-job fallback when it cannot use them.
#
# Concurrency is seen by the recipes: a job that cannot make the lock
# directory knows another one is running.
### case: inherited descriptors that are not a pipe are left alone and the run falls back to one job
### file: Makefile
all: a b c
a b c: ; @mkdir lock || echo overlap; sleep 0.1; rmdir lock
### run: MAKEFLAGS='--jobserver-fds=3,4 -j' make 3</dev/zero 4>>file; echo "status $?"; wc -c < file
### stdout
status 0
0
### stderr
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: the standard streams are never taken for the pool
### file: Makefile
all: a b
a b: ; @echo $@
### run: MAKEFLAGS='--jobserver-fds=0,1 -j' make; echo "status $?"; make --jobserver-fds=1,2 -j 2>&1 | sort
### stdout
a
b
status 0
a
b
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### stderr
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: with standard streams closed the pool and the shell function's pipe stay above them
# Otherwise the pool takes their numbers: the sub-make refuses it, the
# master's own messages go into it as tokens, and a shell command whose
# pipe end is already number 1 loses its output at the exec. With standard
# output closed the run still ends with the write error.
### file: Makefile
x := $(shell echo from the shell)
all: ; +@echo '$(x)' > shell.$(N); $(MAKE) -s -f sub.mk >sub.$(N) 2>&1
### file: sub.mk
await = n=0; until $(1); do n=$$((n+1)); [ $$n -lt 100 ] || { echo "gave up: $(1)" >&2; break; }; sleep 0.05; done
all: a b
a b: ; @touch $@.$(N); $(call await,[ -e a.$(N) ] && [ -e b.$(N) ])
### file: empty.mk
all:
### file: late.mk
all: ; @echo '$(shell echo from the shell)' > shell.$(N)
### run: make -j2 N=1 <&- 2>err.1; echo "status $?"; make -j2 N=2 <&- >&- 2>err.2; echo "status $?"; make -j2 N=3 <&- 2>&-; echo "status $?"; make -j2 -f empty.mk <&- >&- 2>err.4; make -f late.mk N=5 <&- >&- 2>err.5; for f in err.* sub.[0-9] shell.*; do echo "$f: $(cat $f)"; done
### stdout
status 0
status 1
status 0
err.1: 
err.2: make: write error: Bad file descriptor
err.4: make: write error: Bad file descriptor
err.5: make: write error: Bad file descriptor
sub.1: 
sub.2: 
sub.3: 
shell.1: from the shell
shell.2: from the shell
shell.3: from the shell
shell.5: from the shell
### case: the two ends must belong to one pipe
### file: Makefile
all: ; @echo ran
### run: mkfifo p q; MAKEFLAGS='--jobserver-fds=3,4 -j' make 3<>p 4<>q; MAKEFLAGS='--jobserver-fds=3,4 -j' make 3<>p 4<>p
### stdout
ran
ran
### stderr
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: the pool is announced under both spellings with the same descriptors, in MFLAGS too
### file: Makefile
all: ; +@$(MAKE) -s -f sub.mk
### file: sub.mk
all: ; @echo '[$(MAKEFLAGS)] [$(MFLAGS)]' | sed -E 's/--jobserver-fds=([0-9]+,[0-9]+) --jobserver-auth=\1 /POOL /g'
### run: make -k -j3
### stdout
[sk POOL -j] [-sk POOL -j]
### case: three levels of sub-makes stay within the limit in each style, one level started by a script that closes descriptors
# In the pipe style the script's level loses the pool and runs alone; in
# the fifo style it finds the pool by name and runs its jobs in parallel.
# Each job logs how many jobs run in the whole tree and at its level.
### file: job.mk
RUN := $(TOP)/running
j%:
	@mkdir -p $(RUN); touch $(RUN)/$(LEVEL)$@; n=0; \
	 while [ $(LEVEL) = 2 ] && [ $$(ls $(RUN) | grep -c ^2) -lt 2 ] && [ $$n -lt 100 ]; do sleep 0.05; n=$$((n+1)); done; \
	 echo $$(ls $(RUN) | wc -l) $(LEVEL) $$(ls $(RUN) | grep -c ^$(LEVEL)) >> $(TOP)/counts; sleep 0.2; rm $(RUN)/$(LEVEL)$@
### file: Makefile
export TOP := $(CURDIR)
LEVEL := 0
all: j1 j2 sub
sub: ; +@$(MAKE) -f l1.mk LEVEL=1
include job.mk
### file: l1.mk
all: j1 j2 sub
sub: ; +@python3 -c 'import subprocess; subprocess.run(["make", "-f", "l2.mk", "LEVEL=2"])'
include job.mk
### file: l2.mk
all: j1 j2 j3 j4
include job.mk
### file: summary.awk
{ if ($1 > most) most = $1; if ($2 == 2 && $3 > script) script = $3 }
END { print FILENAME ": at most three at once " (most <= 3 ? "yes" : most) ", the script's level in parallel " (script > 1 ? "yes" : "no") }
### run: mkdir tmp; for style in pipe fifo; do rm -f counts; TMPDIR=$PWD/tmp make -s -j3 --jobserver-style=$style; mv counts $style; awk -f summary.awk $style; done; ls tmp
### stdout
pipe: at most three at once yes, the script's level in parallel no
fifo: at most three at once yes, the script's level in parallel yes
### stderr
make[2]: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### timeout: 60
### case: a run joins a pool announced under either spelling or as a fifo, and gives every token back
# pool.py makes a pool with one token, announces it the way it is told,
# runs the program and counts the tokens that are back when it ends. One
# token and the implicit slot: two jobs at a time.
### file: pool.py
import os, subprocess, sys, fcntl
form = sys.argv[1]
if form == "fifo":
    os.mkfifo("pool")
    r = w = os.open("pool", os.O_RDWR)
    flags = " --jobserver-auth=fifo:pool -j"
else:
    r, w = os.pipe()
    flags = " --%s=%d,%d -j" % (form, r, w)
os.write(w, b"+")
subprocess.run(["make", "-s"], env=dict(os.environ, MAKEFLAGS=flags), pass_fds=(r, w))
fcntl.fcntl(r, fcntl.F_SETFL, os.O_NONBLOCK)
back = 0
try:
    while os.read(r, 1):
        back += 1
except BlockingIOError:
    pass
print(form, "tokens back:", back)
### file: Makefile
all: a b c d ; @sort -n counts | tail -1; rm counts
a b c d:
	@mkdir -p running; touch running/$@; n=0; \
	 while [ $$(ls running | wc -l) -lt 2 ] && [ $$n -lt 100 ]; do sleep 0.05; n=$$((n+1)); done; \
	 ls running | wc -l >> counts; sleep 0.1; rm running/$@
### run: for form in jobserver-fds jobserver-auth fifo; do python3 pool.py $form; done
### stdout
2
jobserver-fds tokens back: 1
2
jobserver-auth tokens back: 1
2
fifo tokens back: 1
### case: the last announcement given wins
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: mkfifo p; MAKEFLAGS=' --jobserver-auth=fifo:p -j' make -s --jobserver-fds=3,4 3<>p 4<>p; MAKEFLAGS=' --jobserver-fds=3,4 -j' make -s --jobserver-auth=fifo:p 3<&- 4<&-
### stdout
s --jobserver-fds=3,4 --jobserver-auth=3,4 -j
s --jobserver-auth=fifo:p -j
### case: a pool that cannot be reached falls back to one job at a time with the warning, and is not passed on
### file: Makefile
all: a b c ; @echo '[$(MAKEFLAGS)]'
a b c: ; @mkdir lock || echo overlap; sleep 0.1; rmdir lock
### run: touch plain; for a in 3,4 fifo:missing fifo:plain; do MAKEFLAGS=" --jobserver-auth=$a -j" make -s 3<&- 4<&-; echo "$a status $?"; done
### stdout
[s]
3,4 status 0
[s]
fifo:missing status 0
[s]
fifo:plain status 0
### stderr
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
### case: an unknown style is fatal and names the accepted ones; a style is passed on only when given
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: make --jobserver-style=socket; echo "status $?"; make -s --jobserver-style=pipe; make -s -j1 --jobserver-style=fifo; make -s
### stdout
status 2
[s --jobserver-style=pipe]
[s --jobserver-style=fifo]
[s]
### stderr
make: *** invalid --jobserver-style value `socket': expected `pipe' or `fifo'.  Stop.
### case: the fifo is there while the run goes on and gone after every kind of end
# A restart after remaking a makefile, a failed recipe under -k, a fatal
# error and a fatal signal; the master would report tokens that did not
# come back.
### file: Makefile
-include inc.mk
inc.mk: ; @echo '# remade' > $@
FIFO = $(patsubst fifo:%,%,$(filter fifo:%,$(subst =, ,$(MAKEFLAGS))))
all: a b ; @ls tmp | wc -l
a b: ; @test -p $(FIFO) && echo $@ sees the fifo
fail: a b ; @exit 3
signal: a b ; @kill -TERM $$PPID; sleep 1
### run: mkdir tmp; export TMPDIR=$PWD/tmp; for goals in all '-k fail nosuch' nosuch signal; do make -s -j4 --jobserver-style=fifo $goals 2>&1 | sort; echo "$goals: [$(ls tmp)]"; done
### stdout
1
a sees the fifo
b sees the fifo
all: []
a sees the fifo
b sees the fifo
make: *** No rule to make target `nosuch'.
make: *** [fail] Error 3
-k fail nosuch: []
make: *** No rule to make target `nosuch'.  Stop.
nosuch: []
a sees the fifo
b sees the fifo
make: *** [signal] Terminated
signal: []
### stderr
Terminated
### case: a compiler's link-time optimisation joins the pool from a + recipe
# The compiler finds the pool under --jobserver-auth and runs its inner
# make without -j, inside our limit; it warns when it finds no pool.
### file: a.c
int f(int);
int main(void) { return f(1) - 2; }
### file: b.c
int f(int x) { return x + 1; }
### file: Makefile
all: jobserver auto
jobserver auto: a.o b.o
	+@gcc -v -flto=$@ -o $@ a.o b.o 2>&1 | grep -e 'jobserver' -e '^make ' | grep -v -e '^COLLECT' -e '^MAKEFLAGS=' -e '^ '; ./$@ && echo $@ linked
%.o: %.c ; @gcc -flto -c $<
### run: make -j3 jobserver; make -j3 auto
### stdout
Using make jobserver
make -f {{*}}.mk all
jobserver linked
Using make jobserver
make -f {{*}}.mk all
auto linked
### timeout: 120
### case: no token is lost in either style after a restart, a failing job under -k, or an interrupted sub-make
# The master counts the tokens at its end and would report any missing.
### file: Makefile
all: sub x y
sub: ; +@$(MAKE) -s -f sub.mk $(SUB)
x y: ; @sleep 0.3
-include inc.mk
inc.mk: ; @echo '# remade' > $@
### file: sub.mk
all: a b c
a: ; @sleep 0.1; exit 1
b c: ; @touch $@.started; sleep 0.3
# c waits for d, so that it is never started before the interrupt,
# whoever gets the free tokens first.
stop: d b .WAIT c
d: ; @n=0; while [ ! -e b.started ] && [ $$n -lt 100 ]; do sleep 0.05; n=$$((n+1)); done; kill -INT $$PPID; sleep 1
### run: for style in pipe fifo; do rm -f inc.mk; for sub in all stop; do rm -f *.started; make -s -k -j4 --jobserver-style=$style SUB=$sub 2>&1 | LC_ALL=C sort; done; done
### stdout
make: *** [sub] Error 2
make: Target `all' not remade because of errors.
make[1]: *** [a] Error 1
make[1]: Target `all' not remade because of errors.
make: *** [sub] Interrupt
make: Target `all' not remade because of errors.
make[1]: *** [b] Interrupt
make[1]: *** [d] Interrupt
make: *** [sub] Error 2
make: Target `all' not remade because of errors.
make[1]: *** [a] Error 1
make[1]: Target `all' not remade because of errors.
make: *** [sub] Interrupt
make: Target `all' not remade because of errors.
make[1]: *** [b] Interrupt
make[1]: *** [d] Interrupt
