# Archive members as targets and prerequisites: lib.a(m.o).
### case: member recipe sees the archive in $@ and the member in $%
### file: m.o mtime=-10
object
### file: Makefile
lib.a(m.o): m.o
	@ar rcU $@ $% 2>/dev/null && echo "added $% to $@ from $<"
### run: make && make
### stdout
added m.o to lib.a from m.o
make: `lib.a(m.o)' is up to date.
### case: the member's date in the archive decides
### file: m.o mtime=-100
object
### file: Makefile
lib.a(m.o): m.o
	@ar rcU $@ $% 2>/dev/null && echo "updated $%"
### run: ar rcU lib.a m.o 2>/dev/null && make && touch m.o && make
### stdout
make: `lib.a(m.o)' is up to date.
updated m.o
### case: built-in rule adds a member
### file: m.o mtime=-10
object
### run: make -s 'lib.a(m.o)' ARFLAGS=rcU && ar t lib.a
### stdout
m.o
### case: members given as a group share the archive name; $^ lists member parts
### file: a.o mtime=-10
a
### file: b.o mtime=-10
b
### file: Makefile
ARFLAGS = rcU
lib.a: lib.a(a.o b.o)
	@echo "done $^"
### run: make -s && ar t lib.a
### stdout
done a.o b.o
a.o
b.o
### case: wildcard over members lists them in sorted order
### file: Makefile
show: lib.a(*.o)
	@echo $^
### run: echo b > b.o && echo a > a.o && echo x > x.txt && ar rcU lib.a b.o x.txt a.o 2>/dev/null && make
### stdout
a.o b.o
### case: touching a member updates its date
### file: m.o mtime=-100
object
### file: Makefile
lib.a(m.o): m.o
	@ar rcU $@ $% 2>/dev/null && echo "updated $%"
### run: touch -d '@1000000000' m.o && ar rcU lib.a m.o 2>/dev/null && touch m.o && make -t && make
### stdout
touch lib.a(m.o)
make: `lib.a(m.o)' is up to date.
### case: touching a member of a missing archive is reported
### file: m.o mtime=-10
object
### file: Makefile
lib.a(m.o): m.o
	@echo never
### run: make -t; echo done
### stdout contains
touch lib.a(m.o)
done
### stderr contains
make: touch: Archive `lib.a' does not exist
### case: long member names go through the archive's name table
### file: a_really_long_member_name.o mtime=-100
object
### file: Makefile
lib.a(a_really_long_member_name.o): a_really_long_member_name.o
	@ar rcU $@ $% 2>/dev/null && echo "updated $%"
### run: make && make && make -q; echo "question $?"
### stdout
updated a_really_long_member_name.o
make: `lib.a(a_really_long_member_name.o)' is up to date.
question 0
### case: question mode sees an out-of-date member
### file: m.o mtime=-100
object
### file: Makefile
lib.a(m.o): m.o
	@ar rcU $@ $% 2>/dev/null
### run: make -q; echo "missing archive $?"; make; touch m.o; make -q; echo "newer object $?"
### stdout
missing archive 1
newer object 1
