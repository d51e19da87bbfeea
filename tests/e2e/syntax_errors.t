# Syntax errors of the makefile language: exact text, location and status.
### case: missing separator
### file: Makefile
all: ; @:
oops
### run: make
### stderr
Makefile:2: *** missing separator.  Stop.
### status: 2

### case: eight spaces instead of a tab
### file: Makefile
X = 1
        echo hi
### run: make
### stderr
Makefile:2: *** missing separator (did you mean TAB instead of 8 spaces?).  Stop.
### status: 2

### case: a line that expands to blanks only is ignored
### file: Makefile
E =
$(E)   $(E)
all: ; @echo ok
### run: make
### stdout
ok

### case: recipe before the first target
### file: Makefile

	echo hi
### run: make
### stderr
Makefile:2: *** recipe commences before first target.  Stop.
### status: 2

### case: a recipe prefix changed by .RECIPEPREFIX
### file: Makefile
.RECIPEPREFIX = >
all:
>@echo with prefix
### run: make
### stdout
with prefix

### case: missing rule before recipe
### file: Makefile
  ; echo hi
### run: make
### stderr
Makefile:1: *** missing rule before recipe.  Stop.
### status: 2

### case: missing target pattern
### file: Makefile
a.o: : %.c
### run: make
### stderr
Makefile:1: *** missing target pattern.  Stop.
### status: 2

### case: multiple target patterns
### file: Makefile
a.o: %.o %.x: %.c
### run: make
### stderr
Makefile:1: *** multiple target patterns.  Stop.
### status: 2

### case: target pattern without percent
### file: Makefile
a.o: b.o: %.c
### run: make
### stderr
Makefile:1: *** target pattern contains no `%'.  Stop.
### status: 2

### case: mixed implicit and normal rules
### file: Makefile
%.o a.o: ; @:
### run: make
### stderr
Makefile:1: *** mixed implicit and normal rules.  Stop.
### status: 2

### case: mixed implicit and static pattern rules
### file: Makefile
%.o: %.c: %.h
### run: make
### stderr
Makefile:1: *** mixed implicit and static pattern rules.  Stop.
### status: 2

### case: single- and double-colon rules for one target
### file: Makefile
a:: ; @:
a: ; @:
### run: make
### stderr
Makefile:2: *** target file `a' has both : and :: entries.  Stop.
### status: 2

### case: double-colon after single-colon
### file: Makefile
a: ; @:
a:: ; @:
### run: make
### stderr
Makefile:2: *** target file `a' has both : and :: entries.  Stop.
### status: 2

### case: unterminated define
### file: Makefile
X = 1
define BODY
text
### run: make
### stderr
Makefile:2: *** missing `endef', unterminated `define'.  Stop.
### status: 2

### case: define and undefine with an empty name
### file: Makefile
define $(NOTHING)
endef
### run: make
### stderr
Makefile:1: *** empty variable name.  Stop.
### status: 2

### case: undefine with an empty name
### file: Makefile
undefine
### run: make
### stderr
Makefile:1: *** empty variable name.  Stop.
### status: 2

### case: empty assignment name
### file: Makefile
$(NOTHING) = 1
### run: make
### stderr
Makefile:1: *** empty variable name.  Stop.
### status: 2

### case: extraneous text around define and endef
### file: Makefile
define X = more
body
endef extra
all: ; @echo '$(X)'
### run: make
### stdout
body
### stderr
Makefile:1: extraneous text after `define' directive
Makefile:3: extraneous text after `endef' directive

### case: line numbers count continued and define lines
### file: Makefile
A = one \
    two
define B
x \
y
endef

bad line here
### run: make
### stderr
Makefile:8: *** missing separator.  Stop.
### status: 2

### case: errors in an included makefile name that makefile
### file: Makefile
include sub.mk
### file: sub.mk

oops
### run: make
### stderr
sub.mk:2: *** missing separator.  Stop.
### status: 2

### case: rules defined by a recipe's eval are refused
### file: Makefile
all: ; @echo $(eval x: y)
### run: make
### stderr
Makefile:1: *** prerequisites cannot be defined in recipes.  Stop.
### status: 2
