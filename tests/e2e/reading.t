# Finding and reading makefiles: default names, -f, MAKEFILES, include,
# logical lines, MAKEFILE_LIST, assignments with modifiers, define blocks.
### case: the first default name that exists is read
### file: YIRmakefile
all: ; @echo yir
### file: makefile
all: ; @echo lower
### file: Makefile
all: ; @echo upper
### run: make
### stdout
yir

### case: makefile is preferred to Makefile
### file: makefile
all: ; @echo lower
### file: Makefile
all: ; @echo upper
### run: make
### stdout
lower

### case: -f names are read in order and replace the defaults
### file: Makefile
all: ; @echo default
### file: one.mk
A = 1
### file: two.mk
all: ; @echo $(A) $(MAKEFILE_LIST)
### run: make -f one.mk -f two.mk
### stdout
1 one.mk two.mk

### case: a missing -f makefile is reported and then cannot be made
### run: make -f nosuch.mk
### stderr
make: nosuch.mk: No such file or directory
make: *** No rule to make target `nosuch.mk'.  Stop.
### status: 2

### case: a missing -f makefile that a later one can make
### file: Makefile
gen.mk: ; @echo 'all: ; @echo generated' > $@
### run: make -f gen.mk -f Makefile && rm gen.mk
### stdout
generated
### stderr
make: gen.mk: No such file or directory

### case: MAKEFILE_LIST grows with every makefile read
### file: Makefile
$(info [$(MAKEFILE_LIST)])
include a.mk
$(info [$(MAKEFILE_LIST)])
all: ; @:
### file: a.mk
$(info [$(MAKEFILE_LIST)])
### run: make
### stdout
[ Makefile]
[ Makefile a.mk]
[ Makefile a.mk]

### case: MAKEFILES are read first, silently when missing, and give no default goal
### file: Makefile
all: ; @echo all $(FROM_ENV)
### file: env.mk
FROM_ENV = env
first: ; @echo wrong
### env: MAKEFILES=env.mk missing.mk
### run: make
### stdout
all env

### case: include, -include and sinclude
### file: Makefile
include a.mk b.mk
-include missing.mk
sinclude missing2.mk
all: ; @echo $(A) $(B)
### file: a.mk
A = a
### file: b.mk
B = b
### run: make
### stdout
a b

### case: a missing include is reported at its line and is fatal when it cannot be made
### file: Makefile
x = 1
include missing.mk
all: ; @echo all
### run: make
### stderr
Makefile:2: missing.mk: No such file or directory
make: *** No rule to make target `missing.mk'.  Stop.
### status: 2

### case: an included makefile that a rule makes is read after a restart
### file: Makefile
include gen.mk
all: ; @echo $(G)
gen.mk: ; @echo 'G = made' > $@
### run: make; rm -f gen.mk
### stdout
made
### stderr
Makefile:1: gen.mk: No such file or directory

### case: include with wildcards and an empty expansion
### file: Makefile
all: ; @echo $(sort $(L))
include $(NOTHING)
include *.inc
### file: a.inc
L += a
### file: b.inc
L += b
### run: make
### stdout
a b

### case: include searches the -I directories
### file: Makefile
include sub.mk
all: ; @echo $(S) $(word 2,$(MAKEFILE_LIST))
### dir: inc
### file: inc/sub.mk
S = found
### run: make -I nosuchdir -I inc
### stdout
found inc/sub.mk

### case: .INCLUDE_DIRS lists the existing -I directories first
### file: Makefile
all: ; @echo $(firstword $(.INCLUDE_DIRS))
### dir: inc
### run: make -I inc/ -I nosuch
### stdout
inc

### case: the first rule of a -include makefile can be the default goal
### file: Makefile
-include first.mk
all: ; @echo all
### file: first.mk
first: ; @echo first
### run: make
### stdout
first

### case: CR LF line ends
### run: printf 'A = one\r\n\r\nB = two \\\r\n    three\r\nall: ; @echo "[$(A)][$(B)]"\r\n' > Makefile; make
### stdout
[one][two three]

### case: a last line without a newline is read
### file: Makefile noeol
all: ; @echo last
### run: make
### stdout
last

### case: two backslashes end a line, three continue it
### file: Makefile
C = x\\
D = y\\\
z
all: ; @echo '$(C)|$(D)'
### run: make
### stdout
x\\|y\ z

### case: a NUL byte ends its line with a warning and line numbers stay right
### run: printf 'A = 1\n\000junk\n$(warning here)\nall: ; @echo $(A)\n' > Makefile; make
### stdout
1
### stderr
Makefile:2: warning: NUL character seen; rest of line ignored
Makefile:3: here

### case: comments, escaped hashes and recipe lines
### file: Makefile
A = a # comment
B = b\#c
# all: ; @echo wrong
all:
	@echo '$(A)|$(B)' # the shell sees this comment
### run: make
### stdout
a |b#c

### case: assignment modifiers
### file: Makefile
override O = file
export E = exported
private P = p
export override private EOP = all
export = named-export
override define OD
defined
endef
U = gone
undefine U
$(info $(P)|$(EOP))
all: ; @echo "$(O)|$$E|$$EOP|$(export)|$(OD)|$(origin U)"
### run: make O=cmd EOP=cmd
### stdout
p|all
file|exported|all|named-export|defined|undefined

### case: export and unexport of names
### file: Makefile
export NEW
A = a
B = b
export A B
unexport B
all: ; @echo "[$$NEW][$$A][$$B]" $(origin NEW)
### env: B=envb
### run: make
### stdout
[][a][] file

### case: bare export exports every variable
### file: Makefile
export
X = x
all: ; @echo "[$$X]"
### run: make
### stdout
[x]

### case: bare unexport cancels a bare export
### file: Makefile
export
unexport
X = x
all: ; @echo "[$$X]"
### run: make
### stdout
[]

### case: define flavours and nesting
### file: Makefile
V = 1
define REC
$(V)
endef
define SIMPLE :=
$(V)
endef
define TWO
line one
line two
endef
APP = a
define APP +=
b
endef
define OUTER
define INNER
x
endef
endef
define COND ?=
c
endef
define PREFIXED
	endef
endef
V = 2
$(info $(REC)|$(SIMPLE)|$(APP)|$(COND)|$(flavor SIMPLE))
$(info $(TWO))
$(info $(OUTER))
$(info [$(PREFIXED)])
all: ; @:
### run: make
### stdout
2|1|a b|c|simple
line one
line two
define INNER
x
endef
[	endef]

### case: a define inside a skipped branch is skipped whole
### file: Makefile
ifeq (a,b)
define X
ifeq (
endef
endif
all: ; @echo '[$(X)]'
### run: make
### stdout
[]

### case: eval of makefile text
### file: Makefile
define RULE
$(1): ; @echo rule $(1)
endef
$(foreach t,x y,$(eval $(call RULE,$(t))))
all: x y
### run: make all
### stdout
rule x
rule y

### case: errors in eval text are reported at the calling line
### file: Makefile
A = 1

$(eval $(A) b c)
### run: make
### stderr
Makefile:3: *** missing separator.  Stop.
### status: 2

### case: vpath lines
### file: Makefile
vpath %.c src
all: foo.c ; @echo $<
### dir: src
### file: src/foo.c
### run: make
### stdout
src/foo.c

### case: reading trace under -d
### file: Makefile
all: ; @:
### run: make --debug=v
### stdout contains
Reading makefiles...
Reading makefile `Makefile'...

### case: an include that expands to nothing leaves the rule pending
### file: Makefile
all:
include $(NOTHING)
	@echo still the recipe of all
### run: make
### stdout
still the recipe of all
