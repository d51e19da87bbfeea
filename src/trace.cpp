// Explaining and exporting a build. See trace.h.
#include "trace.h"

#include <string>

#include "commands.h"
#include "dep.h"
#include "filedef.h"

int trace_flag = 0;

namespace {

// Where the recipe comes from, as a diagnostic position.
std::string recipe_position(const file *f) {
  const floc &fl = f->cmds->fileinfo;
  if (fl.filenm == nullptr) return "<builtin>";
  return std::string(fl.filenm) + ':' + std::to_string(fl.lineno);
}

// A file named by -W counts as infinitely new from the start.
bool is_what_if(const file *f) { return f->mtime_before_update == mtime_new; }

// The normal prerequisites that were remade or are newer than F; those
// named by -W are marked as such.
std::string changed_prerequisites(const file *f) {
  std::string s;
  for (const dep *d = f->deps; d != nullptr; d = d->next) {
    if (d->ignore_mtime || !d->changed) continue;
    const file *pf = d->file;
    check_renamed(pf);
    if (!s.empty()) s += ' ';
    if (is_what_if(pf)) s += "-W ";
    s += pf->name;
  }
  return s;
}

}  // namespace

void trace_recipe_reason(const file *f) {
  if (question_flag) return;  // -q runs and shows nothing
  std::string where = recipe_position(f);
  const char *name = f->name;
  if (f->phony) {
    message(0, "%s: update target '%s' due to: target is .PHONY", where.c_str(), name);
    return;
  }
  if (f->last_mtime == mtime_nonexistent) {
    message(0, "%s: target '%s' does not exist", where.c_str(), name);
    return;
  }
  std::string why = changed_prerequisites(f);
  if (why.empty() && always_make_flag)
    why = "-B";
  else if (why.empty() && f->double_colon != nullptr && f->deps == nullptr)
    why = "double-colon rule without prerequisites";
  message(0, "%s: update target '%s' due to: %s", where.c_str(), name, why.c_str());
}
