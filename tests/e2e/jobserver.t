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
### case: the two ends must belong to one pipe
### file: Makefile
all: ; @echo ran
### run: mkfifo p q; MAKEFLAGS='--jobserver-fds=3,4 -j' make 3<>p 4<>q; MAKEFLAGS='--jobserver-fds=3,4 -j' make 3<>p 4<>p
### stdout
ran
ran
### stderr
make: warning: jobserver unavailable: using -j1.  Add `+' to parent make rule.
