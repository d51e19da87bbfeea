### case: a prerequisite dated before the Epoch is clamped with a warning naming it
### env: TZ=UTC
### file: Makefile
all: old.c
	@echo built
### run: touch -d '1960-01-01 00:00:00' old.c && make
### stdout
built
### stderr
make: old.c: Timestamp out of range; substituting 1970-01-01 00:00:00
### case: archive members through the name table, the symbol table left out of wildcards
### file: mk.sh
hdr() { printf '%-16s%-12s%-6s%-6s%-8s%-10s`\n' "$1" "$2" 0 0 644 "$3"; }
{ printf '!<arch>\n'
  hdr / 1000000000 4; printf '\000\000\000\000'
  hdr // '' 24; printf 'a_really_long_member.o/\n'
  hdr zz.o/ 1000000000 2; printf 'z\n'
  hdr /0 1000000000 2; printf 'l\n'
  hdr abcdefghijklmno/ 1000000000 2; printf 'x\n'
} > lib.a
{ printf '!<arch>\n'; hdr abcdefghijklmno/ 1000000000 2; printf 'x\n'; } > short.a
### file: Makefile
list: ; @echo '$(wildcard lib.a(*))' '$(wildcard lib.a([xyz]*.o))'
### run: sh mk.sh; make; for m in 'lib.a(a_really_long_member.o)' 'lib.a(dir/zz.o)' 'lib.a(abcdefghijklmno)' 'lib.a(abcdefghijklmnopqrs.o)' 'short.a(abcdefghijklmnopqrs.o)' 'short.a(abcdefghijklmnX.o)'; do make -q "$m" 2>/dev/null; echo "$m $?"; done
### stdout
lib.a(a_really_long_member.o) lib.a(abcdefghijklmno) lib.a(zz.o) lib.a(zz.o)
lib.a(a_really_long_member.o) 0
lib.a(dir/zz.o) 0
lib.a(abcdefghijklmno) 0
lib.a(abcdefghijklmnopqrs.o) 2
short.a(abcdefghijklmnopqrs.o) 0
short.a(abcdefghijklmnX.o) 2
### case: touching a member rewrites its date as blank-padded digits
### file: m.o mtime=-100
object
### file: Makefile
lib.a(m.o): m.o
	@echo never
### run: touch -d '@1000000000' m.o && ar rcU lib.a m.o 2>/dev/null && touch m.o && make -t && head -c 40 lib.a | tail -c 12 | tr -d '0-9 ' | wc -c && make
### stdout
touch lib.a(m.o)
0
make: `lib.a(m.o)' is up to date.
### case: a missing search directory is listed as not stat'd in the database
### file: Makefile
vpath %.c nosuch
all: x.c
x.c: ; @:
### run: make -p | grep -e 'nosuch' -e 'in [0-9]* directories'
### stdout contains
# nosuch: could not be stat'd.
vpath %.c nosuch
### case: a directory read only partly is shown so far, a complete one with its entries
### file: sub/a.c
### file: Makefile
all: sub/a.c
### run: make -p | grep -e '^# sub ' -e '^# \. '
### stdout
# . (device {{*}}, inode {{*}}): {{*}} files, {{*}} impossibilities.
# sub (device {{*}}, inode {{*}}): {{*}} files, {{*}} impossibilities{{*}}
