# The -p database dump as a whole: section order, the header and footer
# lines, and what a finished build leaves in the file records.
### case: the sections come in their fixed order between header and footer
### file: Makefile
all: ; @:
### run: make -p
### stdout contains
# YIR Make {{*}}
# Built for {{*}}

# Make data base, printed on {{*}}

# Variables

# Pattern-specific Variable Values

# No pattern-specific variable values.
# Directories

# {{*}} files, {{*}} impossibilities in {{*}} directories.

# Implicit Rules
# {{*}} implicit rules, {{*}} terminal.

# Files

# files hash-table stats:
# Load={{*}}
# VPATH Search Paths

# No `vpath' search paths.

# No general (`VPATH' variable) search path.

# # of strings in strcache: {{*}}
# # of strcache buffers: {{*}}
# strcache used: total = {{*}}
# strcache free: total = {{*}}

# strcache hash-table stats:
# Load={{*}}
# Finished Make data base on {{*}}
### case: the dump ends with the footer and a blank line
### file: Makefile
all: ; @:
### run: make -p | tail -3 | sed 's/on .*/on DATE/'
### stdout
# Load={{*}}
# Finished Make data base on DATE

### case: vpath settings and the general search path are listed
### dir: src
### dir: inc
### dir: lib
### file: Makefile
vpath %.c src:inc
vpath %.h inc
VPATH = lib
all: ; @:
### run: make -p
### stdout contains
# VPATH Search Paths

vpath %.c src:inc
vpath %.h inc

# 2 `vpath' search paths.

# General (`VPATH' variable) search path:
# lib
### case: pattern-specific values are listed with their pattern and count
### file: Makefile
%.o: CFLAGS += -g
%.o: X = $(Y)
all: ; @:
### run: make -p
### stdout contains
# Pattern-specific Variable Values

%.o :
# makefile (from `Makefile', line 1)
# CFLAGS += -g

%.o :
# makefile (from `Makefile', line 2)
# X = $(Y)

# 2 pattern-specific variable values
# Directories
### case: an object made by a built-in rule shows its stem, time and recipe
### file: fakecc mode=755
#!/bin/sh
out=
while [ $# -gt 0 ]; do case $1 in -o) out=$2; shift;; esac; shift; done
echo built > "$out"
### file: main.c mtime=-100
### file: Makefile mtime=-100
CC = ./fakecc
prog: main.o
	$(CC) -o $@ $^
### run: make -s -p | sed -n '/^main.o:/,/^$/p'
### stdout contains
main.o: main.c
#  Implicit rule search has been done.
#  Implicit/static pattern stem: `main'
#  Last modified {{*}}
#  File has been updated.
#  Successfully updated.
#  recipe to execute (built-in):
	$(COMPILE.c) $(OUTPUT_OPTION) $<
### case: an explicit target records its makefile recipe and an empty stem
### file: Makefile
prog: ; @:
### run: make -p | sed -n '/^prog:/,/^$/p'
### stdout contains
prog:
#  Implicit rule search has not been done.
#  Implicit/static pattern stem: `'
#  File does not exist.
#  File has been updated.
#  Successfully updated.
#  recipe to execute (from `Makefile', line 1):
	 @:
### case: an intermediate file is marked and still listed after its removal
### file: a.src mtime=-100
### file: Makefile mtime=-100
%.o: %.c ; @cp $< $@
%.c: %.src ; @cp $< $@
### run: make -p a.o | grep -v '^#  Last modified\|^#  File does not exist'
### stdout contains
rm a.c
a.c: a.src
#  Implicit rule search has been done.
#  Implicit/static pattern stem: `a'
#  File is an intermediate prerequisite.
#  File has been updated.
#  Successfully updated.
### case: target-specific variables appear in the target's block
### file: Makefile
prog: CFLAGS += -g
prog: ; @:
### run: make -p
### stdout contains
prog:
#  Implicit rule search has not been done.
{{*}}
# makefile (from `Makefile', line 1)
# CFLAGS += -g
# variable set hash-table stats:
#  recipe to execute (from `Makefile', line 2):
### case: -w and -p together mark the directory lines as comments
### file: Makefile
all: ; @echo hi
### run: make -w -p
### stdout contains
# make: Entering directory `{{TMP}}'
hi
# Make data base, printed on {{*}}
# Finished Make data base on {{*}}
# make: Leaving directory `{{TMP}}'
### case: the dump is printed before a restart and again at the end
### file: Makefile
all: ; @:
include gen.mk
gen.mk: ; @echo 'X = 1' > $@
### run: make -p 2>/dev/null | grep -c '^# Make data base, printed on'
### stdout
2
### case: a fatal error still prints the dump
### file: Makefile
X = 1
### run: make -p
### stdout contains
# Make data base, printed on {{*}}
# Finished Make data base on {{*}}
### stderr
make: *** No targets.  Stop.
### status: 2
### case: -q with -p dumps and keeps the question status
### file: Makefile
all: ; @:
### run: make -q -p
### stdout contains
all:
#  Needs to be updated (-q is set).
# Finished Make data base on {{*}}
### status: 1
### case: -r leaves no implicit rules in the dump
### file: Makefile
all: ; @:
### run: make -r -p
### stdout contains
# Implicit Rules

# No implicit rules.

# Files
### case: the directory cache lists the directories that were searched
### dir: src
### file: src/a.c
### file: Makefile
vpath %.c src
all: a.c ; @:
### run: make -p
### stdout contains
# Directories

# src (device {{*}}, inode {{*}}): {{*}} files, {{*}} impossibilities{{*}}
