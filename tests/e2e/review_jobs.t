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
