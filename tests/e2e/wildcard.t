# Wildcard expansion over the directory cache: patterns of "*", "?" and
# plain characters against twins written with brackets, which name the same
# files the other way. Both must give the same names in the same order
# (the order the directory listings hand them over in, with more than 64
# and more than 192 matches in one directory), the same for directories
# that are symbolic links, dangling links, plain files where a directory is
# expected, hidden entries, doubled slashes and missing directories.

### case: patterns of stars and question marks name what their bracket twins name, in the same order
### file: tree.sh
mkdir -p src/a src/b src/.hid src/big sub/x/y sub/z/y 'st*r' e/empty many
touch src/a/one.c src/a/two.c src/a/.dot.c src/a/three.h src/a/ab.c src/a/aab.c src/a/q1.c
touch src/b/b1.c src/.hid/h.c src/file.c src/plain top1.c top2.c .tophid.c
touch 'st*r/q.c' sub/x/y/k.c sub/z/y/k.c sub/x/y/m.o
i=0; while [ $i -lt 300 ]; do i=$((i + 1)); touch src/big/n$i.c; done
i=0; while [ $i -lt 70 ]; do i=$((i + 1)); mkdir many/d$i; touch many/d$i/f.c; done
touch "src/a/$(printf '\303\251').c" "src/a/$(printf '\377').c" "src/a/x$(printf '\303\251')y.c"
ln -s a src/lnk
ln -s nowhere src/dangle
ln -s ../src/a/one.c sub/one.c
### file: Makefile
pairs := src/big/*.c|src/big/[!.]*.c \
  src/*/*.c|src/[!.]*/[!.]*.c \
  */*/*.c|[!.]*/[!.]*/[!.]*.c \
  */*|[!.]*/[!.]* \
  many/*/*.c|many/[!.]*/*.c \
  ./src/*/*.c|./src/[!.]*/*.c \
  src//*.c|src//[!.]*.c \
  src/*//*.c|src/[!.]*//*.c \
  src/?/*.c|src/[!~]/*.c \
  src/big/n?.c|src/big/n[!~].c \
  src/*/n??.c|src/[!.]*/n[!~][!~].c \
  src/*/a*b.c|src/[!.]*/[a]*b.c \
  src/*/*b*|src/[!.]*/*[b]* \
  src/a/*.?|src/a/*.[!~] \
  src/a/*|src/a/[!.]* \
  src/*|src/[!.]* \
  sub/*/y/*.c|sub/[!.]*/y/*.c \
  sub/*/*/*.o|sub/[!.]*/[!.]*/*.o \
  sub/*.c|sub/[!.]*.c \
  st*r/*.c|st[*]r/*.c \
  e/*/*|e/[!.]*/[!.]* \
  e/*|e/[!.]* \
  nosuch/*.c|nosuch/[!.]*.c \
  nosuch/*/*.c|nosuch/[!.]*/*.c \
  src/plain/*.c|src/plain/[!.]*.c \
  src/*/nosuch*|src/[!.]*/nosuch[!.]* \
  *.c|[!.]*.c \
  $(CURDIR)/src/*/*.c|$(CURDIR)/src/[!.]*/*.c
# Non-ASCII names: what ? matches depends on the locale, the same for both.
quiet_pairs := src/*/?.c|src/[!.]*/[!~].c src/*/??.c|src/[!.]*/[!~][!~].c src/a/?.c|src/a/[!~].c src/a/??.c|src/a/[!~][!~].c src/a/x*y.c|src/a/[x]*y.c \
  src/a/*$(shell printf '\303\251')*|src/a/*[$(shell printf '\303\251')]*

define check
ifneq ($$(wildcard $1),$$(wildcard $2))
$$(info differ: $1 [$$(wildcard $1)] $2 [$$(wildcard $2)])
else
$$(info same: $1$(if $3, $$(words $$(wildcard $1))))
endif
endef
$(foreach p,$(pairs),$(eval $(call check,$(word 1,$(subst |, ,$p)),$(word 2,$(subst |, ,$p)),n)))
$(foreach p,$(quiet_pairs),$(eval $(call check,$(word 1,$(subst |, ,$p)),$(word 2,$(subst |, ,$p)))))
$(info hidden: $(sort $(wildcard src/.*)) $(sort $(wildcard src/.*/*.c)))

# As prerequisites, a pattern that matches nothing stays as written.
nosuch/%: ; @:
x: src/a/*.c nosuch/*.c src/*/
	@echo $(words $^) $(sort $(filter-out src/a/%.c,$^))
y: src/a/[!.]*.c nosuch/[!.]*.c src/[!.]*/
	@echo $(words $^) $(sort $(filter-out src/a/%.c,$^))
### run: sh tree.sh && make x y 2>&1
### stdout
same: src/big/*.c 300
same: src/*/*.c 317
same: */*/*.c 387
same: */* 82
same: many/*/*.c 70
same: ./src/*/*.c 317
same: src//*.c 1
same: src/*//*.c 317
same: src/?/*.c 9
same: src/big/n?.c 9
same: src/*/n??.c 90
same: src/*/a*b.c 4
same: src/*/*b* 5
same: src/a/*.? 9
same: src/a/* 9
same: src/* 7
same: sub/*/y/*.c 2
same: sub/*/*/*.o 1
same: sub/*.c 1
same: st*r/*.c 1
same: e/*/* 0
same: e/* 1
same: nosuch/*.c 0
same: nosuch/*/*.c 0
same: src/plain/*.c 0
same: src/*/nosuch* 0
same: *.c 2
same: {{TMP}}/src/*/*.c 317
same: src/*/?.c
same: src/*/??.c
same: src/a/?.c
same: src/a/??.c
same: src/a/x*y.c
same: src/a/*é*
hidden: src/. src/.. src/.hid src/../top1.c src/../top2.c src/./file.c src/.hid/h.c
13 nosuch/*.c src/a/ src/b/ src/big/ src/lnk/
13 nosuch/[!.]*.c src/a/ src/b/ src/big/ src/lnk/

### case: only directories are opened for the directory part of a pattern
### file: Makefile
$(info $(sort $(wildcard src/*/*.c */*/*.c src/*/)))
all: ; @:
### run: mkdir -p src/a src/.h && touch src/a/x.c src/.h/y.c src/f && ln -s a src/l && ln -s none src/d && make -pq -r | grep -e '^src/' -e '^# src' | sed 's/ (device.*)//' | sort
### stdout
# src/a: 3 files, no impossibilities.
# src/l: 3 files, no impossibilities.
# src: 7 files, no impossibilities.
src/a/ src/a/x.c src/l/ src/l/x.c
