# Shared by the distcc test and its benchmark: three compile daemons on
# loopback addresses, a C project of 41 sources in two directories, and a
# `distcc` wrapper that counts the compiles in flight.
#
# Source it, then call start_daemons; stop_daemons runs on every exit path
# through the trap that start_daemons installs.

DAEMON_ADDRS=(127.0.0.2 127.0.0.3 127.0.0.4)
DAEMON_PIDS=()
DAEMON_PORT=

# Each daemon leads a process group of its own (its pre-forked workers are
# in it too), so stopping the group by the daemon's PID leaves nothing behind.
stop_daemons() {
  local pid i
  for pid in "${DAEMON_PIDS[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${DAEMON_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; ++i)); do
      kill -0 -- "-$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
  DAEMON_PIDS=()
}

# True once something accepts connections on address $1, port $2; false if
# daemon $3 died first or nothing listens within ten seconds.
wait_listening() {
  local i
  for ((i = 0; i < 100; ++i)); do
    kill -0 "$3" 2>/dev/null || return 1
    (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Starts one daemon per address on a common free port. The daemons drop
# root for the distccd user, so their log directory must be world-writable.
# Sets DAEMON_PORT, DAEMON_PIDS and DISTCC_HOSTS; logs go to $1/dN.log.
start_daemons() {
  local logdir=$1 attempt addr i ok
  mkdir -p "$logdir" && chmod 777 "$logdir"
  trap stop_daemons EXIT
  trap 'stop_daemons; exit 130' INT
  trap 'stop_daemons; exit 143' TERM HUP
  for ((attempt = 0; attempt < 20; ++attempt)); do
    DAEMON_PORT=$((20000 + (RANDOM * 7 + $$) % 30000))
    ok=1
    for i in 0 1 2; do
      addr=${DAEMON_ADDRS[$i]}
      setsid distccd --daemon --no-detach --listen "$addr" --port "$DAEMON_PORT" \
        --allow 127.0.0.0/8 --jobs 4 --log-level=info \
        --log-file="$logdir/d$i.log" </dev/null >/dev/null 2>&1 &
      DAEMON_PIDS+=($!)
      wait_listening "$addr" "$DAEMON_PORT" "$!" || { ok=0; break; }
    done
    if ((ok)); then
      DISTCC_HOSTS=
      for addr in "${DAEMON_ADDRS[@]}"; do
        DISTCC_HOSTS+="${DISTCC_HOSTS:+ }$addr:$DAEMON_PORT/4"
      done
      export DISTCC_HOSTS
      return 0
    fi
    stop_daemons
  done
  echo "could not start three distccd daemons" >&2
  return 1
}

# Writes the project into $1: 25 sources and a link at the top, and a
# library of 16 sources in lib/ that a recursive make builds at the same
# time, in the same job pool. prog prints the sum of every function's value.
make_project() {
  local dir=$1 i
  mkdir -p "$dir/lib"
  for ((i = 0; i < 24; ++i)); do
    write_source "$dir/f$i.c" "f$i" "$i"
  done
  for ((i = 0; i < 16; ++i)); do
    write_source "$dir/lib/l$i.c" "l$i" "$((100 + i))"
  done
  {
    echo '#include <stdio.h>'
    for ((i = 0; i < 24; ++i)); do echo "long f$i(int);"; done
    for ((i = 0; i < 16; ++i)); do echo "long l$i(int);"; done
    echo 'int main(void) {'
    echo '  long sum = 0;'
    for ((i = 0; i < 24; ++i)); do echo "  sum += f$i(1);"; done
    for ((i = 0; i < 16; ++i)); do echo "  sum += l$i(1);"; done
    echo '  printf("sum %ld\n", sum);'
    echo '  return 0;'
    echo '}'
  } >"$dir/main.c"
  cat >"$dir/Makefile" <<'EOF'
CC = cc
CFLAGS = -O2
OBJS = $(patsubst %.c,%.o,$(wildcard f*.c)) main.o

.PHONY: all FORCE
all: prog

prog: $(OBJS) lib/libl.a
	$(CC) -o $@ $(OBJS) lib/libl.a

%.o: %.c
	$(CC) $(CFLAGS) -c $< -o $@

lib/libl.a: FORCE
	$(MAKE) -C lib
EOF
  cat >"$dir/lib/Makefile" <<'EOF'
CC = cc
CFLAGS = -O2
OBJS = $(patsubst %.c,%.o,$(wildcard l*.c))

libl.a: $(OBJS)
	ar rcs $@ $(OBJS)

%.o: %.c
	$(CC) $(CFLAGS) -c $< -o $@
EOF
}

# The sum prog prints: each function returns its value plus one.
project_sum() {
  local i sum=0
  for ((i = 0; i < 24; ++i)); do sum=$((sum + i + 1)); done
  for ((i = 0; i < 16; ++i)); do sum=$((sum + 100 + i + 1)); done
  echo "sum $sum"
}

# A source whose compile takes long enough that compiles overlap.
write_source() {
  cat >"$1" <<EOF
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long table_$2[64];

static void fill_$2(int seed) {
  for (int i = 0; i < 64; ++i) table_$2[i] = (seed * 31 + i * 17) % 101;
}

long $2(int one) {
  char buf[32];
  fill_$2(one);
  snprintf(buf, sizeof buf, "%d", $3 + one);
  return strtol(buf, NULL, 10) + (long)(strlen(buf) - strlen(buf)) + table_$2[0] * 0;
}
EOF
}

# Puts a `distcc` in front of the real client in $1, first on PATH. Each
# call leaves a marker in $1/running while it lasts and appends the number of
# markers it saw to $1/counts, so the largest number there bounds the
# compiles that ever ran at once. With KILL_AFTER=N and KILL_PID=P, the call
# that sees the Nth entry in counts stops process P (once).
install_wrapper() {
  local dir=$1 real
  real=$(command -v distcc)
  mkdir -p "$dir/running"
  : >"$dir/counts"
  cat >"$dir/distcc" <<EOF
#!/bin/bash
dir='$dir'
touch "\$dir/running/\$\$"
echo "\$(ls "\$dir/running" | wc -l)" >>"\$dir/counts"
if [ -n "\${KILL_AFTER:-}" ] && [ "\$(wc -l <"\$dir/counts")" -ge "\$KILL_AFTER" ] &&
   mkdir "\$dir/killed" 2>/dev/null; then
  kill -- "\$KILL_PID"
fi
'$real' "\$@"
rc=\$?
rm -f "\$dir/running/\$\$"
exit \$rc
EOF
  chmod +x "$dir/distcc"
  PATH=$dir:$PATH
}

# The largest number of compiles seen in flight.
max_in_flight() {
  sort -n "$1/counts" | tail -n 1
}
