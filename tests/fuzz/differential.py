#!/usr/bin/env python3
"""Differential check: random projects run by a reference build and a candidate.

Shortcuts of the update walk and the implicit search must not change any
result. This generates random projects, runs both programs on a copy each
and compares status, standard output, standard error and the files left;
a difference is kept in WORK/wSEED (old.txt, new.txt, the project in tmpl/).

  tests/fuzz/differential.py --ref OLD_MAKE --make NEW_MAKE
        [--kind walk|implicit] [--seeds FIRST:END] [--jobs N] [--work DIR]

Kinds:
  walk      600 to 1,300 records (enough for the times read ahead) with
            pattern rules, a chain through %.y, a second rule for %.o, vpath,
            and recipes, $(shell) and $(file) that touch, write or remove
            files later in the walk; then a -n run on the result.
  implicit  small projects of random pattern and suffix rules, files and
            goals in a few directories, many names that end alike in one
            directory; -n, -q, -r, -R, -k.

Build the reference from an older commit in a worktree of its own; a
difference is a finding only when the candidate is the one that is wrong
(an intended change of behaviour between the two also shows).
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time
from concurrent.futures import ProcessPoolExecutor

BASE = time.time() - 100000


def put(path, text, rnd):
    with open(path, "w") as f:
        f.write(text)
    t = BASE + rnd.randint(0, 1000)
    os.utime(path, (t, t))


# ---- walk: files changing under a large graph ----

def gen_walk(rnd, d):
    n = rnd.randint(300, 500)
    for sub in ("src", "obj", "lib"):
        os.makedirs(f"{d}/{sub}")
    objs, libs = [], []
    for i in range(n):
        if rnd.random() < 0.9:
            put(f"{d}/src/s{i}.c", f"s{i}\n", rnd)
        if rnd.random() < 0.6:
            put(f"{d}/obj/s{i}.o", "o\n", rnd)
        objs.append(f"obj/s{i}.o")
    for i in range(n // 2):
        r = rnd.random()
        if r < 0.5:
            put(f"{d}/lib/t{i}.c", "c\n", rnd)
        elif r < 0.65:
            put(f"{d}/lib/t{i}.s", "s\n", rnd)
        elif r < 0.72:
            os.makedirs(f"{d}/vp/lib", exist_ok=True)
            put(f"{d}/vp/lib/t{i}.c", "v\n", rnd)
        elif r < 0.8:
            put(f"{d}/lib/t{i}.y", "y\n", rnd)
        if rnd.random() < 0.5:
            put(f"{d}/lib/t{i}.o", "o\n", rnd)
        libs.append(f"lib/t{i}.o")
    lines = ["all: objs libs",
             "objs: " + " ".join(objs),
             "libs: " + " ".join(libs),
             ".PHONY: all objs libs",
             "obj/%.o: src/%.c\n\t@echo build $@\n\t@cp $< $@",
             "%.o: %.c\n\t@echo cc $@\n\t@cp $< $@",
             "%.o: %.s\n\t@echo as $@\n\t@cp $< $@",
             "vpath %.c vp",
             "%.c: %.y\n\t@echo yacc $@\n\t@cp $< $@"]
    # Recipes that change files the walk meets later.
    for _ in range(rnd.randint(1, 12)):
        i, j, k = rnd.randrange(n), rnd.randrange(n), rnd.randrange(n // 2)
        act = rnd.choice([f"touch src/s{j}.c", f"rm -f obj/s{j}.o", f"touch obj/s{j}.o",
                          f"touch lib/t{k}.c", f"rm -f lib/t{k}.c", f"touch lib/t{k}.y",
                          f"rm -f src/s{j}.c", f"touch lib/t{k}.o",
                          f"$(shell touch lib/t{k}.c)", f"$(file >lib/t{k}.c,x)",
                          f"$(file >src/s{j}.c,x)"])
        lines.append(f"obj/s{i}.o: src/s{i}.c\n\t@echo special $@\n\t-@{act}\n"
                     f"\t@cp $< $@ 2>/dev/null || echo nosrc $@")
    if rnd.random() < 0.3:
        lines.append(".SECONDARY:")
    if rnd.random() < 0.3:
        lines.append(f".SECONDEXPANSION:\nobj/s{rnd.randrange(n)}.o: $$(shell touch src/s{rnd.randrange(n)}.c)")
    with open(f"{d}/Makefile", "w") as f:
        f.write("\n".join(lines) + "\n")


WALK_MODES = [["-k", "-j1"], ["-k"], ["-n", "-k"], ["-q"], ["-t", "-k"], ["-k", "-r"], ["-j4", "-k"],
              ["-B", "-k"], ["-d", "-k"], ["-k", "-n", "-r"], ["-k", "-j3", "-O"]]


# ---- implicit: random rules, files and goals ----

SUFS = [".c", ".y", ".l", ".o", ".s", ".h", ".w", ".cc", ".p", ".f", ".q", ".z", ".k", ".txt", "", ".S", ".a"]
DIRS = ["", "sub/", "sub/deep/", "o/"]
STEMS = ["a", "b", "foo", "main", "x1", "x2", "x3", "lib", "t"]


def name(rnd):
    number = str(rnd.randint(0, 12)) if rnd.random() < 0.5 else ""
    return rnd.choice(DIRS) + rnd.choice(STEMS) + number + rnd.choice(SUFS)


def pattern(rnd, d=None):
    d = rnd.choice(["", "", "", "sub/", "o/", "%/"]) if d is None else d
    pre = rnd.choice(["", "", "", "lib", "x"])
    if d == "%/":
        return "%/" + pre + "x" + rnd.choice(SUFS)
    return d + pre + "%" + rnd.choice(SUFS[:-3] + [""])


def place(rnd, d, n):
    """Creates file N unless its directory is missing or N is a directory."""
    if n and not n.endswith("/") and os.path.isdir(f"{d}/{os.path.dirname(n) or '.'}") \
            and not os.path.isdir(f"{d}/{n}"):
        put(f"{d}/{n}", "x\n", rnd)


def gen_implicit(rnd, d):
    os.makedirs(d)
    for sub in DIRS[1:]:
        if rnd.random() < 0.8:
            os.makedirs(f"{d}/{sub}", exist_ok=True)
    for _ in range(rnd.randint(5, 80)):
        place(rnd, d, name(rnd))
    goals = [name(rnd) for _ in range(rnd.randint(3, 40))]
    if rnd.random() < 0.7:  # names of one directory ending alike
        dd, sf = rnd.choice(DIRS), rnd.choice(SUFS)
        for i in range(rnd.randint(5, 30)):
            goals.append(f"{dd}m{i}{sf}")
            if rnd.random() < 0.4:
                place(rnd, d, f"{dd}m{i}{rnd.choice(SUFS)}")
    goals = [g for g in goals if g and not g.endswith("/") and g not in SUFS]
    lines = ["all: " + " ".join(goals)]
    for _ in range(rnd.randint(0, 10)):
        target = pattern(rnd)
        deps = []
        for _ in range(rnd.randint(0, 3)):
            r = rnd.random()
            if r < 0.7:
                deps.append(pattern(rnd, rnd.choice(["", "sub/", "o/"])))
            elif r < 0.85:
                deps.append(name(rnd))
            elif not any(x.startswith("|") for x in deps):
                deps.append("| " + pattern(rnd, ""))
        deps.sort(key=lambda x: x.startswith("|"))
        if rnd.random() < 0.15:
            target += " " + pattern(rnd)
        colon = "::" if rnd.random() < 0.15 else ":"
        recipe = "" if rnd.random() < 0.1 else f"\n\t@echo rule{len(lines)} $@ from $< stem $*"
        lines.append(f"{target}{colon} {' '.join(deps)}{recipe}")
    for _ in range(rnd.randint(0, 4)):
        a, b = rnd.choice(SUFS[:14]), rnd.choice(SUFS[:14])
        if a and b and a != b:
            if rnd.random() < 0.5:
                lines.append(f".SUFFIXES: {a} {b}")
            lines.append(f"{a}{b}:\n\t@echo suffix {a}{b} $@ from $<")
    for _ in range(rnd.randint(0, 5)):
        n = rnd.choice(goals + [name(rnd)])
        lines.append(rnd.choice([f"{n}: {name(rnd)}", f".PHONY: {n}", f".INTERMEDIATE: {n}",
                                 f".SECONDARY: {n}", f".PRECIOUS: {n}", f"{n}:\n\t@echo explicit $@",
                                 f"{n}: ;"]))
    if rnd.random() < 0.2:
        lines.append(".SUFFIXES:")
    with open(f"{d}/Makefile", "w") as f:
        f.write("\n".join(lines) + "\n")


IMPLICIT_MODES = [["-n", "-k"], ["-q", "-k"], ["-n", "-k", "-r"], ["-n", "-k", "-R"], ["-k", "-j1"]]

KINDS = {"walk": (gen_walk, WALK_MODES, True), "implicit": (gen_implicit, IMPLICIT_MODES, False)}


# ---- running and comparing ----

def run(prog, d, args):
    env = dict(os.environ, PATH=os.path.dirname(prog) + ":" + os.environ["PATH"])
    try:
        p = subprocess.run([prog, "-C", d, "--no-print-directory", "SHELL=/bin/sh"] + args,
                           capture_output=True, text=True, env=env, timeout=120)
    except subprocess.TimeoutExpired:
        return "timeout"
    out, err = p.stdout.replace(prog, "MAKE"), p.stderr.replace(prog, "MAKE")
    if "-d" in args:  # addresses and process numbers differ from run to run
        out = re.sub(r"0x[0-9a-f]+|PID \d+", "X", out)
    if "-d" in args or any(a.startswith("-j") and a != "-j1" for a in args):
        out, err = "\n".join(sorted(out.splitlines())), "\n".join(sorted(err.splitlines()))
    return p.returncode, out, err


def files_left(d):
    return sorted(os.path.relpath(os.path.join(root, f), d) for root, _, fs in os.walk(d) for f in fs)


def check(job):
    kind, ref, cand, work, seed = job
    gen, modes, then_n = KINDS[kind]
    w = f"{work}/w{seed}"
    shutil.rmtree(w, ignore_errors=True)
    gen(random.Random(seed), f"{w}/tmpl")
    mode = modes[seed % len(modes)]
    results = []
    for tag, prog in (("old", ref), ("new", cand)):
        d = f"{w}/{tag}"
        shutil.copytree(f"{w}/tmpl", d, symlinks=True)
        first = run(prog, d, mode)
        after = run(prog, d, ["-n"]) if then_n else None
        results.append((first, after, files_left(d)))
    if results[0] == results[1]:
        shutil.rmtree(w)
        return None
    for tag, r in zip(("old", "new"), results):
        with open(f"{w}/{tag}.txt", "w") as f:
            f.write(repr(r))
    return f"seed {seed} {' '.join(mode)}: differs (see {w})"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ref", required=True)
    ap.add_argument("--make", required=True)
    ap.add_argument("--kind", choices=sorted(KINDS), default="implicit")
    ap.add_argument("--seeds", default="0:200")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--work", default="/tmp/make-differential")
    a = ap.parse_args()
    first, end = (int(x) for x in a.seeds.split(":"))
    os.makedirs(a.work, exist_ok=True)
    jobs = [(a.kind, os.path.realpath(a.ref), os.path.realpath(a.make), a.work, s) for s in range(first, end)]
    bad = 0
    with ProcessPoolExecutor(a.jobs) as pool:
        for finding in pool.map(check, jobs):
            if finding:
                bad += 1
                print(finding, flush=True)
    print(f"{bad} of {len(jobs)} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
