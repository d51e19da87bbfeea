// Built-in knowledge installed before any makefile is read: the known
// suffixes, the suffix rules, the built-in pattern rules and the default
// variables.
#include <string>

#include "make.h"
#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "rule.h"
#include "variable.h"

file *suffix_file = nullptr;

namespace {

constexpr const char *default_suffixes =
    ".out .a .ln .o .c .cc .C .cpp .p .f .F .m .r .y .l .ym .yl .s .S "
    ".mod .sym .def .h .info .dvi .tex .texinfo .texi .txinfo "
    ".w .ch .web .sh .elc .el";

struct name_text {
  const char *name;
  const char *text;
};

constexpr name_text default_suffix_rules[] = {
    {".o", "$(LINK.o) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".s", "$(LINK.s) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".S", "$(LINK.S) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".c", "$(LINK.c) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".cc", "$(LINK.cc) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".C", "$(LINK.C) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".cpp", "$(LINK.cpp) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".f", "$(LINK.f) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".m", "$(LINK.m) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".p", "$(LINK.p) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".F", "$(LINK.F) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".r", "$(LINK.r) $^ $(LOADLIBES) $(LDLIBS) -o $@"},
    {".mod", "$(COMPILE.mod) -o $@ -e $@ $^"},

    {".def.sym", "$(COMPILE.def) -o $@ $<"},

    {".sh", "cat $< >$@ \n chmod a+x $@"},

    {".s.o", "$(COMPILE.s) -o $@ $<"},
    {".S.o", "$(COMPILE.S) -o $@ $<"},
    {".c.o", "$(COMPILE.c) $(OUTPUT_OPTION) $<"},
    {".cc.o", "$(COMPILE.cc) $(OUTPUT_OPTION) $<"},
    {".C.o", "$(COMPILE.C) $(OUTPUT_OPTION) $<"},
    {".cpp.o", "$(COMPILE.cpp) $(OUTPUT_OPTION) $<"},
    {".f.o", "$(COMPILE.f) $(OUTPUT_OPTION) $<"},
    {".m.o", "$(COMPILE.m) $(OUTPUT_OPTION) $<"},
    {".p.o", "$(COMPILE.p) $(OUTPUT_OPTION) $<"},
    {".F.o", "$(COMPILE.F) $(OUTPUT_OPTION) $<"},
    {".r.o", "$(COMPILE.r) $(OUTPUT_OPTION) $<"},
    {".mod.o", "$(COMPILE.mod) -o $@ $<"},

    {".c.ln", "$(LINT.c) -C$* $<"},
    {".y.ln", "$(YACC.y) $< \n $(LINT.c) -C$* y.tab.c \n $(RM) y.tab.c"},
    {".l.ln", "@$(RM) $*.c\n $(LEX.l) $< > $*.c\n$(LINT.c) -i $*.c -o $@\n $(RM) $*.c"},

    {".y.c", "$(YACC.y) $< \n mv -f y.tab.c $@"},
    {".l.c", "@$(RM) $@ \n $(LEX.l) $< > $@"},
    {".ym.m", "$(YACC.m) $< \n mv -f y.tab.c $@"},
    {".lm.m", "@$(RM) $@ \n $(LEX.m) $< > $@"},

    {".F.f", "$(PREPROCESS.F) $(OUTPUT_OPTION) $<"},
    {".r.f", "$(PREPROCESS.r) $(OUTPUT_OPTION) $<"},

    // This might actually make lex.yy.c if there's no %R% directive in $*.l,
    // but in that case why were you trying to make $*.r anyway?
    {".l.r", "$(LEX.l) $< > $@ \n mv -f lex.yy.r $@"},

    {".S.s", "$(PREPROCESS.S) $< > $@"},

    {".texinfo.info", "$(MAKEINFO) $(MAKEINFO_FLAGS) $< -o $@"},
    {".texi.info", "$(MAKEINFO) $(MAKEINFO_FLAGS) $< -o $@"},
    {".txinfo.info", "$(MAKEINFO) $(MAKEINFO_FLAGS) $< -o $@"},

    {".tex.dvi", "$(TEX) $<"},

    {".texinfo.dvi", "$(TEXI2DVI) $(TEXI2DVI_FLAGS) $<"},
    {".texi.dvi", "$(TEXI2DVI) $(TEXI2DVI_FLAGS) $<"},
    {".txinfo.dvi", "$(TEXI2DVI) $(TEXI2DVI_FLAGS) $<"},

    {".w.c", "$(CTANGLE) $< - $@"},  // The `-' says there is no `.ch' file.
    {".web.p", "$(TANGLE) $<"},
    {".w.tex", "$(CWEAVE) $< - $@"},  // The `-' says there is no `.ch' file.
    {".web.tex", "$(WEAVE) $<"},
};

pspec default_pattern_rules[] = {
    {"(%)", "%", "$(AR) $(ARFLAGS) $@ $<"},
    // The linker would choke on a bare archive, so copy it instead.
    {"%.out", "%", "@rm -f $@ \n cp $< $@"},
    // Syntax is "ctangle foo.w foo.ch foo.c".
    {"%.c", "%.w %.ch", "$(CTANGLE) $^ $@"},
    {"%.tex", "%.w %.ch", "$(CWEAVE) $^ $@"},
};

pspec default_terminal_rules[] = {
    // Version-control checkouts: the prerequisites must already exist.
    {"%", "%,v", "$(CHECKOUT,v)"},
    {"%", "RCS/%,v", "$(CHECKOUT,v)"},
    {"%", "RCS/%", "$(CHECKOUT,v)"},
    {"%", "s.%", "$(GET) $(GFLAGS) $(SCCS_OUTPUT_OPTION) $<"},
    {"%", "SCCS/s.%", "$(GET) $(GFLAGS) $(SCCS_OUTPUT_OPTION) $<"},
};

constexpr name_text default_variables[] = {
    {"AR", "ar"},
    {"ARFLAGS", "rv"},
    {"AS", "as"},
    {"CC", "cc"},
    // The C++ compiler commonly installed beside cc; a name that no system
    // provides would make every built-in C++ rule fail.
    {"CXX", "g++"},
    {"OBJC", "cc"},

    // Checked out only when the working file is missing; the leading + runs
    // the checkout even under -n.
    {"CHECKOUT,v", "+$(if $(wildcard $@),,$(CO) $(COFLAGS) $< $@)"},
    {"CO", "co"},
    {"COFLAGS", ""},

    {"CPP", "$(CC) -E"},
    {"FC", "f77"},
    // System V uses these, so explicit rules using them should work.
    {"F77", "$(FC)"},
    {"F77FLAGS", "$(FFLAGS)"},
    {"GET", "get"},
    {"LD", "ld"},
    {"LEX", "lex"},
    {"LINT", "lint"},
    {"M2C", "m2c"},
    {"PC", "pc"},
    {"YACC", "yacc"},
    {"MAKEINFO", "makeinfo"},
    {"TEX", "tex"},
    {"TEXI2DVI", "texi2dvi"},
    {"WEAVE", "weave"},
    {"CWEAVE", "cweave"},
    {"TANGLE", "tangle"},
    {"CTANGLE", "ctangle"},

    {"RM", "rm -f"},

    {"LINK.o", "$(CC) $(LDFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.c", "$(CC) $(CFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c"},
    {"LINK.c", "$(CC) $(CFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.m", "$(OBJC) $(OBJCFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c"},
    {"LINK.m", "$(OBJC) $(OBJCFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.cc", "$(CXX) $(CXXFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c"},
    {"COMPILE.C", "$(COMPILE.cc)"},
    {"COMPILE.cpp", "$(COMPILE.cc)"},
    {"LINK.cc", "$(CXX) $(CXXFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"LINK.C", "$(LINK.cc)"},
    {"LINK.cpp", "$(LINK.cc)"},
    {"YACC.y", "$(YACC) $(YFLAGS)"},
    {"LEX.l", "$(LEX) $(LFLAGS) -t"},
    {"YACC.m", "$(YACC) $(YFLAGS)"},
    {"LEX.m", "$(LEX) $(LFLAGS) -t"},
    {"COMPILE.f", "$(FC) $(FFLAGS) $(TARGET_ARCH) -c"},
    {"LINK.f", "$(FC) $(FFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.F", "$(FC) $(FFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c"},
    {"LINK.F", "$(FC) $(FFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.r", "$(FC) $(FFLAGS) $(RFLAGS) $(TARGET_ARCH) -c"},
    {"LINK.r", "$(FC) $(FFLAGS) $(RFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.def", "$(M2C) $(M2FLAGS) $(DEFFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.mod", "$(M2C) $(M2FLAGS) $(MODFLAGS) $(TARGET_ARCH)"},
    {"COMPILE.p", "$(PC) $(PFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c"},
    {"LINK.p", "$(PC) $(PFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)"},
    {"LINK.s", "$(CC) $(ASFLAGS) $(LDFLAGS) $(TARGET_MACH)"},
    {"COMPILE.s", "$(AS) $(ASFLAGS) $(TARGET_MACH)"},
    {"LINK.S", "$(CC) $(ASFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_MACH)"},
    {"COMPILE.S", "$(CC) $(ASFLAGS) $(CPPFLAGS) $(TARGET_MACH) -c"},
    {"PREPROCESS.S", "$(CC) -E $(CPPFLAGS)"},
    {"PREPROCESS.F", "$(FC) $(FFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -F"},
    {"PREPROCESS.r", "$(FC) $(FFLAGS) $(RFLAGS) $(TARGET_ARCH) -F"},
    {"LINT.c", "$(LINT) $(LINTFLAGS) $(CPPFLAGS) $(TARGET_ARCH)"},

    {"OUTPUT_OPTION", "-o $@"},
    {"SCCS_OUTPUT_OPTION", "-G$@"},

    {".LIBPATTERNS", "lib%.so lib%.a"},
};

void define_default_variable(const char *name, const char *value, int recursive) {
  define_variable_in_set(name, strlen(name), value, o_default, recursive, &global_variable_set, NILF);
}

}  // namespace

void set_default_suffixes() {
  suffix_file = enter_file(strcache_add(".SUFFIXES"));

  if (no_builtin_rules_flag) {
    define_default_variable("SUFFIXES", "", 0);
    return;
  }

  // Name parsing may edit its text; work on a copy of the table's.
  std::string text = default_suffixes;
  char *p = text.data();
  suffix_file->deps = enter_prereqs(PARSE_FILE_SEQ(&p, dep, '\0', nullptr, 0), nullptr);
  define_default_variable("SUFFIXES", default_suffixes, 0);
}

void install_default_suffix_rules() {
  if (no_builtin_rules_flag)
    return;

  for (const name_text &r : default_suffix_rules) {
    file *f = enter_file(strcache_add(r.name));
    // A rule given before this (say on the command line) is kept.
    if (f->cmds == nullptr) {
      f->cmds = static_cast<commands *>(xcalloc(sizeof(commands)));
      f->cmds->fileinfo.filenm = nullptr;
      f->cmds->commands = xstrdup(r.text);
      f->cmds->command_lines = nullptr;
    }
  }
}

void install_default_implicit_rules() {
  if (no_builtin_rules_flag)
    return;

  for (pspec &p : default_pattern_rules)
    install_pattern_rule(&p, 0);
  for (pspec &p : default_terminal_rules)
    install_pattern_rule(&p, 1);
}

void define_default_variables() {
  if (no_builtin_variables_flag)
    return;

  for (const name_text &v : default_variables)
    define_default_variable(v.name, v.text, 1);
}
