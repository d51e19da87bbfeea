#!/bin/bash
# Generates the makefile shapes whose cost must stay linear in their size and
# reports the wall time, processor time (user and system), peak memory and
# processor cycles of one run of each, with and without -r, so that a size and ten times that size can be
# compared.
#
#   bench/shapes.sh PROG [SIZE...]     default sizes: 1000 10000
#
# Shapes (SIZE = N):
#   chain     N targets t0: t1: ... tN without recipes        (-n all)
#   rchain    the same chain, each target with a recipe        (-n all)
#   lines     N lines "all: tN", then a rule for each tN       (-n all)
#   includes  N included makefiles, each one target            (-n all)
#   targets   N targets with a recipe under one goal           (-n all)
# Environment: WORK (where the shapes are generated, default /tmp/make-shapes),
# SHAPES (the shapes to run, default all of them).
set -euo pipefail

prog=$(realpath "$1")
shift
sizes=("${@:-1000 10000}")
work=${WORK:-/tmp/make-shapes}
shapes=${SHAPES:-chain rchain lines includes targets}

gen_chain() {
  awk -v n="$1" -v recipe="$2" 'BEGIN {
    print "all: t0"
    for (i = 0; i < n; ++i) {
      print "t" i ": t" i + 1
      if (recipe) print "\t@echo $@"
    }
    print "t" n ":"
  }' >Makefile
}

gen_lines() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; ++i) print "all: t" i
    for (i = 0; i < n; ++i) print "t" i ":"
  }' >Makefile
}

gen_includes() {
  mkdir -p inc
  awk -v n="$1" 'BEGIN {
    print "all:"
    for (i = 0; i < n; ++i) {
      f = "inc/f" i ".mk"
      print "include " f
      print "all: x" i > f
      print "x" i ":" > f
      close(f)
    }
  }' >Makefile
}

gen_targets() {
  awk -v n="$1" 'BEGIN {
    printf "all:"
    for (i = 0; i < n; ++i) printf " t%d", i
    print ""
    for (i = 0; i < n; ++i) print "t" i ":\n\t@echo $@"
  }' >Makefile
}

generate() {
  case $1 in
    chain) gen_chain "$2" 0 ;;
    rchain) gen_chain "$2" 1 ;;
    lines) gen_lines "$2" ;;
    includes) gen_includes "$2" ;;
    targets) gen_targets "$2" ;;
  esac
}

# Prints "seconds processor-seconds peak-KB cycles" of one run of the
# program in the current directory; the processor time and cycles (user and
# kernel; cycles by perf where the machine counts them, else "-") vary far
# less than the wall time on a shared machine.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o .time "$prog" "$@" >/dev/null 2>&1 || true
  local cycles=-
  if command -v perf >/dev/null &&
    perf stat -x, -e cycles -o .perf "$prog" "$@" >/dev/null 2>&1; then
    cycles=$(awk -F, '$3 ~ /^cycles/ && $1 ~ /^[0-9]/ { printf "%.2f", $1 / 1e9 }' .perf)
  fi
  awk -v c="${cycles:--}" '{ printf "%s %.2f %s %s\n", $1, $2 + $3, $4, c }' .time
}

printf '%-9s %7s %7s %7s %9s %7s %7s %7s %9s %7s\n' shape size "time" "cpu" "peak KB" "Gcyc" \
  "time -r" "cpu -r" "peak -r" "Gcyc -r"
for shape in $shapes; do
  for n in ${sizes[@]}; do
    dir=$work/$shape-$n
    rm -rf "$dir"
    mkdir -p "$dir"
    cd "$dir"
    generate "$shape" "$n"
    read -r t u m c < <(measure -n all)
    read -r tr ur mr cr < <(measure -r -n all)
    printf '%-9s %7s %7s %7s %9s %7s %7s %7s %9s %7s\n' "$shape" "$n" "$t" "$u" "$m" "$c" "$tr" "$ur" "$mr" "$cr"
  done
done
