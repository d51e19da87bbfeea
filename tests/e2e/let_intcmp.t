# The let and intcmp functions.
### case: let binds words to names, the last name taking the rest
### file: Makefile
a = outer
$(info 1 $(let a b c,1 2,[$(a)][$(b)][$(c)]))
$(info 2 $(let a b,1   2  3	4 ,[$(a)][$(b)]))
$(info 3 $(let a,  x  y ,[$(a)]))
$(info 4 $(let a b,,[$(a)][$(b)]))
$(info 5 $(let ,1 2,[$(a)]))
$(info 6 [$(a)] $(origin a))
all: ; @:
### run: make
### stdout
1 [1][2][]
2 [1][2 3 4]
3 [x y]
4 [][]
5 [outer]
6 [outer] file

### case: let bindings are simple, the text is expanded once after binding
### file: Makefile
x = bad
$(info [$(let a,$$(x),$(a) $(flavor a) $(origin a))])
$(info [$(let a,1,$$(a))])
$(info [$(let a,$(x),$(let a b,in $(a),$(a)$(b))$(a))])
f = $(let a b,$1 $2,<$(b)$(a)>)
$(info [$(call f,p,q)])
$(info [$(foreach w,u v,$(let a,$(w),$(a)$(a)))])
all: ; @:
### run: make
### stdout
[$(x) simple automatic]
[$(a)]
[inbadbad]
[<qp>]
[uu vv]

### case: let with fewer than three arguments
### file: Makefile
$(let a,b)
all: ; @:
### run: make
### stderr
Makefile:1: *** insufficient number of arguments (2) to function `let'.  Stop.
### status: 2

### case: intcmp over its argument counts, signs and zeros
### file: Makefile
$(info 1 [$(intcmp 5,5)] [$(intcmp 007, +7)] [$(intcmp -0,+0)] [$(intcmp 1,2)] [$(intcmp  -3 ,-3 )])
$(info 2 [$(intcmp 1,2,lt)] [$(intcmp 2,2,lt)] [$(intcmp 3,2,lt)])
$(info 3 [$(intcmp 1,2,lt,eq)] [$(intcmp 2,2,lt,eq)] [$(intcmp 3,2,lt,eq)])
$(info 4 [$(intcmp 1,2,lt,eq,gt)] [$(intcmp 2,2,lt,eq,gt)] [$(intcmp 3,2,lt,eq,gt)])
$(info 5 [$(intcmp -5,3,lt,eq,gt)] [$(intcmp -3,-5,lt,eq,gt)] [$(intcmp 2,1,a,b,c,d)])
$(info 6 [$(intcmp 9223372036854775807,-9223372036854775808,lt,eq,gt)] [$(intcmp -9223372036854775808,-9223372036854775808)])
$(info 7 [$(intcmp 2,1,,,)] [$(intcmp 1,1,lt,,gt)])
N = 4
$(info 8 [$(intcmp $(N),$(N),$(N) lt,$(N) eq)])
all: ; @:
### run: make
### stdout
1 [5] [7] [0] [] [-3]
2 [lt] [] []
3 [lt] [eq] [eq]
4 [lt] [eq] [gt]
5 [lt] [gt] [c,d]
6 [gt] [-9223372036854775808]
7 [] []
8 [4 eq]

### case: intcmp expands only the chosen branch
### file: Makefile
$(info [$(intcmp 1,2,ok,$(error eq),$(error gt))])
$(info [$(intcmp 3,2,$(error lt),$(info eq-was-expanded),gt)])
all: ; @:
### run: make
### stdout
[ok]
[gt]

### case: intcmp errors
### file: Makefile
ifeq ($(E),1)
$(intcmp a,1)
endif
ifeq ($(E),2)
$(intcmp 1,)
endif
ifeq ($(E),3)
$(intcmp 9223372036854775808,1)
endif
ifeq ($(E),4)
$(intcmp 1,-9223372036854775809)
endif
ifeq ($(E),5)
$(intcmp - 2,1)
endif
ifeq ($(E),6)
$(intcmp +,1)
endif
ifeq ($(E),7)
$(intcmp 1 2,1)
endif
ifeq ($(E),8)
$(intcmp 1)
endif
ifeq ($(E),9)
$(intcmp 0x10,1)
endif
all: ; @:
### run: for e in 1 2 3 4 5 6 7 8 9; do make E=$e; echo $?; done 2>&1
### stdout
Makefile:2: *** non-numeric first argument to 'intcmp' function: 'a'.  Stop.
2
Makefile:5: *** non-numeric second argument to 'intcmp' function: ''.  Stop.
2
Makefile:8: *** non-numeric first argument to 'intcmp' function: '9223372036854775808'.  Stop.
2
Makefile:11: *** non-numeric second argument to 'intcmp' function: '-9223372036854775809'.  Stop.
2
Makefile:14: *** non-numeric first argument to 'intcmp' function: '- 2'.  Stop.
2
Makefile:17: *** non-numeric first argument to 'intcmp' function: '+'.  Stop.
2
Makefile:20: *** non-numeric first argument to 'intcmp' function: '1 2'.  Stop.
2
Makefile:23: *** insufficient number of arguments (1) to function `intcmp'.  Stop.
2
Makefile:26: *** non-numeric first argument to 'intcmp' function: '0x10'.  Stop.
2
