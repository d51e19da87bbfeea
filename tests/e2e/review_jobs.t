# Recipe running checked line by line against the documented behaviour.
### case: a script without #! runs under the SHELL of the recipe environment
### file: fakesh mode=755
#!/bin/sh
echo "fakesh runs $*"
### file: noshebang mode=755
echo plain shell
### file: bin/inpath mode=755
echo found in path
### file: Makefile
all:
	@./noshebang x y
	@inpath z
### run: PATH=$PWD/bin:$PATH; export PATH; SHELL=$PWD/fakesh make; echo "status $?"; make
### stdout
fakesh runs ./noshebang x y
fakesh runs {{TMP}}/bin/inpath z
status 0
plain shell
found in path
### case: a CPU-limit signal waits for the recipes, announces it, and keeps their targets
### file: Makefile
t:
	@echo partial > $@; kill -XCPU $$PPID; sleep 0.2; echo recipe ended
### run: sh -c 'exec make 2>err' 2>/dev/null; echo "status $?"; cat t err
### stdout
recipe ended
status 152
partial
make: *** Waiting for unfinished jobs....
