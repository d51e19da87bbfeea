# --build-trace: a timeline of the jobs of the run and its sub-makes in the
# trace-event format, one complete event per job, on lanes that never hold
# two jobs at once.
### case: a parallel build with a sub-make: every job once, in its directory, lanes without overlap
### file: Makefile
all: a b c sub
a b c: ; @touch $@
sub: ; @$(MAKE) -s -C sub
.PHONY: all sub
### file: sub/Makefile
all: x y z
x y z: ; @touch $@
### file: check.py
import json, sys
events = json.load(open(sys.argv[1]))["traceEvents"]
jobs = [e for e in events if e["ph"] == "X"]
print(sorted(e["name"] for e in jobs))
for e in jobs:
    assert e["ts"] >= 0 and e["dur"] >= 0, e
    where = (e["args"]["level"], e["args"]["directory"].rsplit("/", 1)[-1])
    assert where == ((1, "sub") if e["name"] in "xyz" else (0, "work")), e
lanes = {}
for e in jobs:
    lanes.setdefault((e["pid"], e["tid"]), []).append((e["ts"], e["ts"] + e["dur"]))
for spans in lanes.values():
    spans.sort()
    for (s1, e1), (s2, e2) in zip(spans, spans[1:]):
        assert e1 <= s2, spans
names = {e["tid"]: e["args"]["name"] for e in events if e["name"] == "thread_name"}
assert sorted(names) == list(range(1, len(lanes) + 1)), names
print("ok")
### run: cd sub && make -C .. -j4 --build-trace=../out.json && cd .. && python3 check.py out.json
### stdout
make: Entering directory `{{TMP}}'
make[1]: Entering directory `{{TMP}}/sub'
make[1]: Leaving directory `{{TMP}}/sub'
make: Leaving directory `{{TMP}}'
['a', 'b', 'c', 'sub', 'x', 'y', 'z']
ok
### case: serial jobs share one lane; -n still shows each job
### file: Makefile
all: a b ; @:
a b: ; touch $@
### run: make -n --build-trace=t.json >/dev/null && python3 -c 'import json; print([(e["name"], e["tid"]) for e in json.load(open("t.json"))["traceEvents"] if e["ph"] == "X"])'
### stdout
[('a', 1), ('b', 1), ('all', 1)]
### case: a restart keeps the jobs that remade the makefile
### file: Makefile
-include inc.mk
inc.mk: ; @echo 'all: ; @echo again' > $@
### run: make --build-trace=t.json && python3 -c 'import json; print([e["name"] for e in json.load(open("t.json"))["traceEvents"] if e["ph"] == "X"])'
### stdout
again
['inc.mk', 'all']
### case: a trace reached through a symbolic link is written where the link points; the link stays
### file: Makefile
all: ; @:
### dir: out
### run: ln -s out/t.json t.json && make --build-trace=t.json && test -L t.json && python3 -c 'import json; print([e["name"] for e in json.load(open("out/t.json"))["traceEvents"] if e["ph"] == "X"])'
### stdout
['all']
### case: without the option no trace is written
### file: Makefile
all: ; @echo [$(MAKEFLAGS)]
### run: make; ls; make --build-trace=x.json; ls
### stdout
[]
Makefile
[ --build-trace={{TMP}}/x.json]
Makefile
x.json
