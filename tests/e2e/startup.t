# Start-up and the run with no makefile.
### case: empty directory has no targets
### run: make
### stderr
make: *** No targets specified and no makefile found.  Stop.
### status: 2
