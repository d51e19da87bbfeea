# The file function: writing, appending, reading and its errors.
### case: write, append and read back, newlines included
### file: Makefile
define nl


endef
F = out
$(file >$(F),a)
$(file >>$(F),b$(nl)c$(nl))
$(file >> $(F) ,d)
$(info [$(file <$(F))])
$(info [$(file < $(F) )])
all: ; @cat out
### run: make
### stdout
[a
b
c
d]
[a
b
c
d]
a
b
c
d

### case: without a text
### file: Makefile
$(file >t1,old)
$(file >t1)
$(file >t2)
$(file >>t3,x)
$(file >>t3)
$(file >>t4)
all: ; @test -f t1 && ! test -s t1 && test -f t2 && ! test -s t2 && test -f t4 && cat t3
### run: make
### stdout
x

### case: reading gives the contents less one trailing newline, a missing file nothing
### file: Makefile
define nl


endef
$(file >two,x$(nl)$(nl))
$(info [$(file <two)] [$(file <none)] [$(file <noeol)] [$(file <empty)])
all: ; @:
### file: noeol [noeol]
y
### file: empty [noeol]
### run: make
### stdout
[x
] [] [y] []

### case: the function expands to nothing and writes the text as given
### file: Makefile
$(info [$(file >o, spaced , text )])
all: ; @cat o
### run: make
### stdout
[]
 spaced , text 

### case: in a recipe it runs when the line is expanded, also under -n
### file: Makefile
all: ; @echo $(file >log,ran $@)done
### run: make -n; cat log
### stdout
echo done
ran all

### case: errors
### file: Makefile
ifeq ($(E),1)
$(file <in,text)
endif
ifeq ($(E),2)
$(file >)
endif
ifeq ($(E),3)
$(file >> ,x)
endif
ifeq ($(E),4)
$(file )
endif
ifeq ($(E),5)
$(file in)
endif
ifeq ($(E),6)
$(file >>>x,y)
endif
ifeq ($(E),7)
$(file <>x)
endif
ifeq ($(E),8)
$(file >nodir/x,y)
endif
ifeq ($(E),9)
$(file </dev/null/x)
endif
ifeq ($(E),10)
$(file >/dev/full,y)
endif
ifeq ($(E),11)
$(file <.)
endif
all: ; @echo $(file <in,y)
### file: in
text
### run: for e in 1 2 3 4 5 6 7 8 9 10 11 12; do make E=$e; echo $?; done 2>&1
### stdout
Makefile:2: *** file: too many arguments.  Stop.
2
Makefile:5: *** file: missing filename.  Stop.
2
Makefile:8: *** file: missing filename.  Stop.
2
Makefile:11: *** file: missing filename.  Stop.
2
Makefile:14: *** file: invalid file operation: in.  Stop.
2
Makefile:17: *** file: invalid file operation: >>>x.  Stop.
2
Makefile:20: *** file: invalid file operation: <>x.  Stop.
2
Makefile:23: *** open: nodir/x: No such file or directory.  Stop.
2
Makefile:26: *** open: /dev/null/x: Not a directory.  Stop.
2
Makefile:29: *** write: /dev/full: No space left on device.  Stop.
2
Makefile:32: *** read: .: Is a directory.  Stop.
2
Makefile:34: *** file: too many arguments.  Stop.
2
