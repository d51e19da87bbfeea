# Conditional directives: every form, nesting, chained else, and errors.
### case: ifeq and ifneq argument forms
### file: Makefile
A = a
r :=
ifeq (a,a)
r += 1
endif
ifeq (a, a)
r += 2
endif
ifeq (a ,a)
r += 3
endif
ifeq ( a,a)
r += wrong4
endif
ifeq (a,a )
r += wrong5
endif
ifeq "a" 'a'
r += 6
endif
ifeq '$(A)' "a"
r += 7
endif
ifneq (a,b)
r += 8
endif
ifneq "a" "a"
r += wrong9
endif
ifeq ($(subst x,a,x),$(A))
r += 10
endif
ifeq (,)
r += 11
endif
ifeq ((a),(a))
r += 12
endif
all: ; @echo $(r)
### run: make
### stdout
1 2 3 6 7 8 10 11 12

### case: ifdef and ifndef
### file: Makefile
SET = 1
EMPTY =
REF = $(EMPTY)
NAME = SET
r :=
ifdef SET
r += set
endif
ifdef EMPTY
r += wrong-empty
endif
ifdef REF
r += ref-not-expanded
endif
ifndef UNDEFINED
r += undefined
endif
ifdef $(NAME)
r += computed
endif
ifndef SET
r += wrong
else
r += else
endif
all: ; @echo $(r)
### run: make
### stdout
set ref-not-expanded undefined computed else

### case: else chains take the first true branch only
### file: Makefile
define test
ifeq ($(1),a)
r += A
else ifeq ($(1),b)
r += B
else ifdef $(1)
r += DEF
else
r += OTHER
endif
endef
c = 1
$(eval $(call test,a))
$(eval $(call test,b))
$(eval $(call test,c))
$(eval $(call test,d))
all: ; @echo $(r)
### run: make
### stdout
A B DEF OTHER

### case: nesting and skipped regions
### file: Makefile
ifeq (a,b)
  ifeq (broken syntax
  endif
  r += wrong
else
  ifeq (x,x)
    r += inner
  else
    r += wrong2
  endif
endif
ifeq (a,a)
ifeq (a,b)
r += wrong3
else ifeq (a,b)
r += wrong4
endif
endif
all: ; @echo $(r)
### run: make
### stdout
inner

### case: recipe lines inside conditionals belong to the rule before
### file: Makefile
all:
ifeq (a,a)
	@echo yes
else
	@echo no
endif
	@echo after
### run: make
### stdout
yes
after

### case: conditionals inside an included makefile are its own
### file: Makefile
ifeq (a,a)
include inc.mk
endif
all: ; @echo $(X)
### file: inc.mk
ifeq (a,b)
X = wrong
else
X = right
endif
### run: make
### stdout
right

### case: extraneous text is a warning
### file: Makefile
ifeq (a,a) junk
X = 1
else junk
X = 2
endif junk
ifeq (a,b)
else ifeq (a,a) more
Y = 3
endif
all: ; @echo $(X) $(Y)
### run: make
### stdout
1 3
### stderr
Makefile:1: Extraneous text after `ifeq' directive
Makefile:3: Extraneous text after `else' directive
Makefile:5: Extraneous text after `endif' directive
Makefile:7: Extraneous text after `ifeq' directive

### case: else without if
### file: Makefile
X = 1
else
### run: make
### stderr
Makefile:2: *** extraneous `else'.  Stop.
### status: 2

### case: endif without if
### file: Makefile
endif
### run: make
### stderr
Makefile:1: *** extraneous `endif'.  Stop.
### status: 2

### case: two plain else lines
### file: Makefile
ifdef X
else
else
endif
### run: make
### stderr
Makefile:3: *** only one `else' per conditional.  Stop.
### status: 2

### case: missing endif is reported after the last line
### file: Makefile
ifeq (a,a)
X = 1

### run: make
### stderr
Makefile:4: *** missing `endif'.  Stop.
### status: 2

### case: missing endif in an included makefile
### file: Makefile
include inc.mk
endif
### file: inc.mk
ifdef X
### run: make
### stderr
inc.mk:2: *** missing `endif'.  Stop.
### status: 2

### case: invalid conditional syntax
### file: Makefile
ifeq a b
endif
### run: make
### stderr
Makefile:1: *** invalid syntax in conditional.  Stop.
### status: 2

### case: unterminated ifeq arguments
### file: Makefile
ifeq (a,b
endif
### run: make
### stderr
Makefile:1: *** invalid syntax in conditional.  Stop.
### status: 2

### case: ifdef needs exactly one word
### file: Makefile
X = 1
ifdef X Y
endif
### run: make
### stderr
Makefile:2: *** invalid syntax in conditional.  Stop.
### status: 2

### case: quoted ifeq needs a quoted second argument
### file: Makefile
ifeq "a" b
endif
### run: make
### stderr
Makefile:1: *** invalid syntax in conditional.  Stop.
### status: 2
