# Switches: usage, version, bad arguments, directories, makefiles from
# the command line and standard input, debug levels.
### case: help text goes to standard output
### run: make -h
### stdout
Usage: make [options] [target] ...
Options:
  -b, -m                      Ignored for compatibility.
  -B, --always-make           Unconditionally make all targets.
  --build-trace=FILE          Write a timeline of the recipes run to FILE.
  -C DIRECTORY, --directory=DIRECTORY
                              Change to DIRECTORY before doing anything.
  --compile-commands[=FILE]   Write the compiler commands run to FILE as a
                              compilation database (compile_commands.json).
  -d                          Print lots of debugging information.
  --debug[=FLAGS]             Print various types of debugging information.
  -e, --environment-overrides
                              Environment variables override makefiles.
  --eval=STRING               Evaluate STRING as a makefile statement.
  -f FILE, --file=FILE, --makefile=FILE
                              Read FILE as a makefile.
  --graph[=dot|json]          Print the dependency graph of the goals; run nothing.
  -h, --help                  Print this message and exit.
  -i, --ignore-errors         Ignore errors from recipes.
  -I DIRECTORY, --include-dir=DIRECTORY
                              Search DIRECTORY for included makefiles.
  -j [N], --jobs[=N]          Allow N jobs at once; infinite jobs with no arg.
  --jobserver-style=STYLE     Share the job slots through a pipe or a fifo.
  -k, --keep-going            Keep going when some targets can't be made.
  -l [N], --load-average[=N], --max-load[=N]
                              Don't start multiple jobs unless load is below N.
  -L, --check-symlink-times   Use the latest mtime between symlinks and target.
  -n, --just-print, --dry-run, --recon
                              Don't actually run any recipe; just print them.
  -o FILE, --old-file=FILE, --assume-old=FILE
                              Consider FILE to be very old and don't remake it.
  -O[TYPE], --output-sync[=TYPE]
                              Synchronise output of parallel jobs by TYPE.
  -p, --print-data-base       Print make's internal database.
  -q, --question              Run no recipe; exit status says if up to date.
  -r, --no-builtin-rules      Disable the built-in implicit rules.
  -R, --no-builtin-variables  Disable the built-in variable settings.
  -s, --silent, --quiet       Don't echo recipes.
  -S, --no-keep-going, --stop
                              Turns off -k.
  --shuffle[={random|reverse|none|SEED}]
                              Visit and start prerequisites in a permuted order.
  -t, --touch                 Touch targets instead of remaking them.
  --trace                     Print why each target is remade, and every recipe line.
  -v, --version               Print the version number of make and exit.
  -w, --print-directory       Print the current directory.
  --no-print-directory        Turn off -w, even if it was turned on implicitly.
  -W FILE, --what-if=FILE, --new-file=FILE, --assume-new=FILE
                              Consider FILE to be infinitely new.
  --warn-undefined-variables  Warn when an undefined variable is referenced.

This program built for {{*}}
Report problems to the YIR Make developers.
### status: 0

### case: bad option prints the usage on standard error
### run: make --bogus-option
### stderr contains
make: unrecognized option '--bogus-option'
Usage: make [options] [target] ...
Options:
  -b, -m                      Ignored for compatibility.
  --warn-undefined-variables  Warn when an undefined variable is referenced.
This program built for {{*}}
### status: 2

### case: missing required argument is bad usage
### run: make -f
### stderr contains
make: option requires an argument -- 'f'
Usage: make [options] [target] ...
### status: 2

### case: -j with zero is refused
### run: make -j0
### stderr contains
make: the `-j' option requires a positive integral argument
Usage: make [options] [target] ...
### status: 2

### case: -j with trailing junk attached is refused
### run: make -j2x
### stderr contains
make: the `-j' option requires a positive integral argument
Usage: make [options] [target] ...
### status: 2

### case: -j followed by a word that is not a number leaves it a goal
### file: Makefile
2x: ; @echo made $@
### run: make -j 2x
### stdout
made 2x
### status: 0

### case: -j followed by a number takes it
### file: Makefile
all: ; @echo $(filter -j,$(MAKEFLAGS))
### run: make -j 3 all
### stdout
-j
### status: 0

### case: version banner
### run: make -v
### stdout
YIR Make {{*}}
Built for {{*}}
Copyright {{*}}
{{*}}
{{*}}
{{*}}
### status: 0

### case: the release number in the banner and MAKE_VERSION passes the version tests of makefiles
### file: Makefile
need := 3.82
ifneq ($(need),$(firstword $(sort $(MAKE_VERSION) $(need))))
$(error Too old make version)
endif
all: ; @echo $(MAKE_VERSION) $(if $(filter 4.%,$(MAKE_VERSION)),four)
### run: make; make -v | head -1
### stdout
4.4.90 four
YIR Make 4.4.90

### case: version banner lines are comments in a database dump
### run: make -p -v
### stdout contains
# YIR Make {{*}}
# Built for {{*}}
# Make data base, printed on {{*}}
### status: 0

### case: empty string argument for a directory
### run: make -C ''
### stderr
make: the `-C' option requires a non-empty string argument
make: *** empty string invalid as file name.  Stop.
### status: 2

### case: -C into a missing directory is fatal
### run: make -C nonexist
### stderr
make: *** nonexist: No such file or directory.  Stop.
### status: 2

### case: -C changes directory and prints directory lines
### file: sub/Makefile
all: ; @echo $(CURDIR)
### run: make -C sub
### stdout
make: Entering directory `{{TMP}}/sub'
{{TMP}}/sub
make: Leaving directory `{{TMP}}/sub'
### status: 0

### case: relative -C directories accumulate
### file: a/b/Makefile
all: ; @echo $(notdir $(CURDIR))
### run: make -s -C a -C b
### stdout
b
### status: 0

### case: --no-print-directory silences the directory lines of -C
### file: sub/Makefile
all: ; @echo here
### run: make --no-print-directory -C sub
### stdout
here
### status: 0

### case: missing makefile named with -f
### run: make -f nofile
### stderr contains
make: nofile: No such file or directory
### status: 2

### case: -f ./name is normalised
### file: mk
all: ; @echo $(MAKEFILE_LIST)
### run: make -f .//./mk
### stdout
mk
### status: 0

### case: makefile from standard input
### stdin
all: ; @echo from stdin
### run: make -f -
### stdout
from stdin
### status: 0

### case: copy of standard input goes to TMPDIR and is removed
### stdin
all: ; @echo $(MAKEFILE_LIST)
### run: TMPDIR=. make -f - && ls Ym* 2>/dev/null; echo done
### stdout
./Ym{{*}}
done
### status: 0

### case: standard input named twice as a makefile
### run: TMPDIR=. make -f - -f - </dev/null
### stderr
make: *** Makefile from standard input specified twice..  Stop.
### status: 2

### case: words after -- are goals even when they look like switches
### file: Makefile
-k: ; @echo made $@ keep=$(findstring k,$(firstword $(MAKEFLAGS)))
### run: make -- -k
### stdout
made -k keep=
### status: 0

### case: goals given twice are both recorded in order
### file: Makefile
a b: ; @echo $(MAKECMDGOALS)
### run: make b a b
### stdout
b a b
b a b
make: `b' is up to date.
### status: 0

### case: unknown debug level is fatal
### run: make --debug=x
### stderr
make: *** unknown debug level specification `x'.  Stop.
### status: 2

### case: two separators in a row make an empty debug word
### run: make --debug=v,,j
### stderr
make: *** unknown debug level specification `,j'.  Stop.
### status: 2

### case: program name is the last component of argv[0]
### run: "$(command -v make)" -C nonexist
### stderr
make: *** nonexist: No such file or directory.  Stop.
### status: 2

### case: empty argv[0] gives the name make
### run: bash -c "exec -a '' make -C nonexist"
### stderr
make: *** nonexist: No such file or directory.  Stop.
### status: 2

### case: -l takes a following number
### file: Makefile
all: ; @echo '$(MAKEFLAGS)'
### run: make -l .5
### stdout
l 0.5
### status: 0

### case: -l alone sets no limit
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: make -l
### stdout
[]
### status: 0

### case: a load limit that is not a number is refused
### file: Makefile
all: ; @echo '[$(MAKEFLAGS)]'
### run: for a in -lx --load-average= --max-load=2x; do make $a 2>err; echo "$a status $?"; head -2 err; done; MAKEFLAGS=-lx make
### stdout
-lx status 2
make: the `-l' option requires a numeric argument
Usage: make [options] [target] ...
--load-average= status 2
make: the `-l' option requires a numeric argument
Usage: make [options] [target] ...
--max-load=2x status 2
make: the `-l' option requires a numeric argument
Usage: make [options] [target] ...
[]
### stderr
make: the `-l' option requires a numeric argument
