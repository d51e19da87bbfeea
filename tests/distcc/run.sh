#!/usr/bin/env bash
# A build spread over three distcc daemons on loopback addresses, through the
# job pool of a recursive build:
#   1. make -j12 CC='distcc gcc' builds and links a program of 41 sources in
#      two directories; every daemon compiled some of them, and no more than
#      12 compiles ever ran at once across both directories;
#   2. under -j12 -k, with one daemon stopped midway and one source that does
#      not compile, the build still makes everything else, and its error
#      lines and status are those of the same build with a local compiler.
#
#   tests/distcc/run.sh /path/to/make
# Exits 77 (skipped) when distcc or gcc is not installed.
set -uo pipefail

make_prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
for tool in distcc distccd gcc; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
# shellcheck source=lib.sh
. "$here/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/distcc-test.XXXXXX")
# The daemons run as the distccd user and must reach their logs.
chmod 755 "$work"
cleanup() { stop_daemons; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_daemons "$work/logs" || exit 1
trap cleanup EXIT
install_wrapper "$work/wrap"
PATH=$(dirname "$make_prog"):$PATH
unset MAKEFLAGS MFLAGS MAKELEVEL MAKEFILES
echo "daemons on port $DAEMON_PORT: $DISTCC_HOSTS"

# 1. The whole build over the three daemons.
make_project "$work/p1"
"$make_prog" -C "$work/p1" -j12 CC='distcc gcc' >"$work/out1" 2>"$work/err1"
status=$?
[ "$status" -eq 0 ] || { fail "build exited $status"; cat "$work/err1"; }
out=$("$work/p1/prog" 2>&1)
[ "$out" = "$(project_sum)" ] || fail "prog printed '$out', expected '$(project_sum)'"
for i in 0 1 2; do
  n=$(grep -c 'compile from' "$work/logs/d$i.log")
  echo "daemon ${DAEMON_ADDRS[$i]} compiled $n sources"
  [ "$n" -gt 0 ] || fail "daemon ${DAEMON_ADDRS[$i]} compiled nothing"
done
calls=$(wc -l <"$work/wrap/counts")
max=$(max_in_flight "$work/wrap")
echo "distcc calls: $calls, at most $max at once"
[ "$calls" -eq 42 ] || fail "expected 42 distcc calls (41 compiles and a link), saw $calls"
[ "$max" -le 12 ] || fail "$max compiles at once under -j12"
[ "$max" -ge 2 ] || fail "compiles never overlapped"

# 2. -k with a broken source, and the second daemon stopped after 10 calls;
# the reference is the same build with the local compiler.
expected_errors() {
  grep -v '^distcc\[' "$1" | sed "s|$2|DIR|g" | sort
}
for p in p2 local; do
  make_project "$work/$p"
  printf 'long f7(int one) { return undeclared + one; }\n' >"$work/$p/f7.c"
done
"$make_prog" -C "$work/local" -j12 -k CC=gcc >/dev/null 2>"$work/err-local"
local_status=$?
: >"$work/wrap/counts"
KILL_AFTER=10 KILL_PID=-${DAEMON_PIDS[1]} \
  "$make_prog" -C "$work/p2" -j12 -k CC='distcc gcc' >"$work/out2" 2>"$work/err2"
status=$?
[ -d "$work/wrap/killed" ] || fail "the second daemon was not stopped"
echo "-k build: $(grep -c "${DAEMON_ADDRS[1]}" "$work/err2") client errors from the stopped daemon"
[ "$status" -eq "$local_status" ] || fail "-k build exited $status, the local build $local_status"
[ "$status" -eq 2 ] || fail "-k build exited $status, expected 2"
if ! diff <(expected_errors "$work/err-local" "$work/local") \
          <(expected_errors "$work/err2" "$work/p2") >"$work/diff"; then
  fail "error lines differ from the local build's:"
  cat "$work/diff"
fi
grep -q "undeclared" "$work/err2" || fail "the compiler's error is missing"
for f in "$work"/p2/f*.c "$work"/p2/lib/l*.c; do
  [ "$f" = "$work/p2/f7.c" ] && continue
  [ -s "${f%.c}.o" ] || fail "${f%.c}.o was not built"
done
[ -s "$work/p2/lib/libl.a" ] || fail "the library was not built"
max=$(max_in_flight "$work/wrap")
echo "-k build: $(wc -l <"$work/wrap/counts") distcc calls, at most $max at once"
[ "$max" -le 12 ] || fail "$max compiles at once under -j12 -k"

# Mending the source finishes the build with the remaining daemons.
cp "$work/p1/f7.c" "$work/p2/f7.c"
"$make_prog" -C "$work/p2" -j12 CC='distcc gcc' >/dev/null 2>"$work/err3" ||
  { fail "the build after the fix failed"; cat "$work/err3"; }
out=$("$work/p2/prog" 2>&1)
[ "$out" = "$(project_sum)" ] || fail "after the fix prog printed '$out'"

if [ "$failures" -eq 0 ]; then
  echo "distcc test passed"
  exit 0
fi
echo "distcc test failed: $failures checks"
exit 1
