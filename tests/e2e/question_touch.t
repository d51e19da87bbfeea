# Question (-q), just-print (-n) and touch (-t) modes.
### case: -q on an up-to-date goal succeeds silently
### file: Makefile mtime=-100
t: dep ; @echo t
### file: t mtime=-10
### file: dep mtime=-50
### run: make -q
### status: 0
### case: -q on an out-of-date goal answers 1 without running the recipe
### file: Makefile mtime=-100
t: dep ; @echo t
### file: t mtime=-50
### file: dep mtime=-10
### run: make -q
### status: 1
### case: -q on a missing goal answers 1
### file: Makefile mtime=-100
t: ; @echo t > t
### run: make -q; echo $?; test -e t || echo absent
### stdout
1
absent
### case: -q keeps the first answer whatever later goals give
### file: Makefile mtime=-100
old: ; @echo old
new: ; @echo new
### file: new mtime=-10
### run: make -q -k old new
### status: 1
### case: -q runs a recipe made only of recursive lines
### file: Makefile mtime=-100
t: ; +@echo sub
### run: make -q
### stdout
sub
### status: 0
### case: -n prints the recipe without running it
### file: Makefile mtime=-100
t: ; echo hi > out
### run: make -n; test -e out || echo absent
### stdout
echo hi > out
absent
### case: -n prints silent lines too
### file: Makefile mtime=-100
t: ; @echo quiet
### run: make -n
### stdout
echo quiet
### case: -n counts a target as remade so its dependents are remade too
### file: Makefile mtime=-100
a: b ; touch a
b: c ; touch b
### file: a mtime=-10
### file: b mtime=-20
### file: c mtime=-15
### run: make -n
### stdout
touch b
touch a
### case: -n still runs recursive lines
### file: Makefile mtime=-100
t: ; +@echo really
### run: make -n
### stdout
echo really
really
### case: -n on an up-to-date goal gives the usual message
### file: Makefile mtime=-100
t: dep ; touch t
### file: t mtime=-10
### file: dep mtime=-50
### run: make -n
### stdout
make: `t' is up to date.
### case: -t touches an out-of-date target instead of running its recipe
### file: Makefile mtime=-100
t: dep ; @echo ran
### file: t mtime=-50
### file: dep mtime=-10
### run: make -t && make
### stdout
touch t
make: `t' is up to date.
### case: -t creates a missing target
### file: Makefile mtime=-100
t: ; @echo ran
### run: make -t && test -f t && echo exists
### stdout
touch t
exists
### case: -t keeps an empty file empty
### file: Makefile mtime=-100
t: dep ; @echo ran
### file: t mtime=-50
### file: dep mtime=-10
### run: make -t && wc -c < t && make
### stdout
touch t
0
make: `t' is up to date.
### case: -t keeps the contents of a file
### file: Makefile mtime=-100
t: dep ; @echo ran
### file: t mtime=-50
content
### file: dep mtime=-10
### run: make -t && cat t
### stdout
touch t
content
### case: -t -s touches without the touch line
### file: Makefile mtime=-100
t: dep ; @echo ran
### file: t mtime=-50
### file: dep mtime=-10
### run: make -t -s && make
### stdout
make: `t' is up to date.
### case: -t does not touch a phony target
### file: Makefile mtime=-100
.PHONY: p
p: ; @echo ran
### run: make -t && test ! -e p && echo absent
### stdout
make: Nothing to be done for `p'.
absent
### case: -t does not touch a target without a recipe
### file: Makefile mtime=-100
t: dep
### file: dep mtime=-10
### run: make -t; test ! -e t && echo absent
### stdout
make: Nothing to be done for `t'.
absent
### case: -t runs a recipe made only of recursive lines instead of touching
### file: Makefile mtime=-100
t: ; +@echo recursing
### run: make -t; test ! -e t && echo absent
### stdout
recursing
absent
### case: -t touches a chain in order
### file: Makefile mtime=-100
a: b ; @echo ran a
b: c ; @echo ran b
### file: a mtime=-30
### file: b mtime=-20
### file: c mtime=-10
### run: make -t && make
### stdout
touch b
touch a
make: `a' is up to date.
### case: makefiles not named as goals are really remade under -n
### file: Makefile mtime=-100
include inc.mk
all: ; @echo $(X)
inc.mk: ; echo 'X = generated' > inc.mk
### run: make -n
### stdout
echo 'X = generated' > inc.mk
echo generated
### stderr
Makefile:1: inc.mk: No such file or directory
