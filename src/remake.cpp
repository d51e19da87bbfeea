// The update engine: passes over the goals, the decision whether each target
// must be remade, modification times and the -lNAME library search.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "make.h"
#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "hash.h"
#include "job.h"
#include "prefetch.h"
#include "variable.h"

unsigned int commands_started = 0;

namespace {

// The pass marker: a file whose `considered' bit equals it was visited in
// the current pass. Flipping it starts a fresh pass without touching files.
unsigned int considered;

int update_file(struct file *file, unsigned int depth);
int update_file_1(struct file *file, unsigned int depth);
int check_dep(struct file *file, unsigned int depth, file_timestamp this_mtime, int *must_make_ptr);
void remake_file(struct file *file);
int touch_file(struct file *file);
file_timestamp name_mtime(const char *name);
const char *library_search(const char *lib, file_timestamp *mtime_ptr);

// Cycle detection marks the head of a double-colon chain.
void start_updating(struct file *f) { (f->double_colon ? f->double_colon : f)->updating = 1; }
void finish_updating(struct file *f) { (f->double_colon ? f->double_colon : f)->updating = 0; }

// Statuses of several files fold into the worst one: a failure (2) stays a
// failure next to a file that is only out of date under -q (1).
void merge_status(int &into, int status) {
  if (status > into) into = status;
}

bool is_running(const struct file *f) {
  return f->command_state == cs_running || f->command_state == cs_deps_running;
}

// Whether any entry of F's double-colon chain still has work in progress.
bool chain_running(struct file *f) {
  for (f = f->double_colon ? f->double_colon : f; f != nullptr; f = f->prev)
    if (is_running(f)) return true;
  return false;
}

bool all_lines_recurse(const commands *cmds) {
  for (unsigned int i = 0; i < cmds->ncommand_lines; ++i)
    if (!(cmds->lines_flags[i] & line_recurse)) return false;
  return true;
}

void complain(struct file *file) {
  // A failure kept quiet under dontcare may lie deeper: report that one.
  for (dep *d = file->deps; d != nullptr; d = d->next) {
    if (d->file->updated && d->file->update_status > 0 && file->no_diag) {
      complain(d->file);
      return;
    }
  }

  const char *msg_noparent = _("%sNo rule to make target `%s'%s");
  const char *msg_parent = _("%sNo rule to make target `%s', needed by `%s'%s");
  if (!keep_going_flag) {
    if (file->parent == nullptr) fatal(NILF, msg_noparent, "", file->name, "");
    fatal(NILF, msg_parent, "", file->name, file->parent->name, "");
  }
  if (file->parent == nullptr)
    error(NILF, msg_noparent, "*** ", file->name, ".");
  else
    error(NILF, msg_parent, "*** ", file->name, file->parent->name, ".");
  file->no_diag = 0;
}

int update_file(struct file *file, unsigned int depth) {
  struct file *f = file->double_colon ? file->double_colon : file;
  if (stack_nearly_full()) fatal(NILF, _("prerequisites nested too deep at `%s'"), file->name);

  // A file visited in this pass is pruned, unless it failed quietly before
  // and its diagnostic is now wanted. The mark can match by chance on a
  // file never visited yet (one behind a .WAIT): a visit always leaves a
  // file started or updated, so one that is neither has not been visited.
  if (f->considered == considered && (f->updated || f->command_state != cs_not_started) &&
      !(f->updated && f->update_status > 0 && !f->dontcare && f->no_diag)) {
    DBF(dbg_verbose, _("Pruning file `%s'.\n"));
    return f->command_state == cs_finished ? f->update_status : 0;
  }

  int status = 0;
  for (; f != nullptr; f = f->prev) {
    f->considered = considered;
    merge_status(status, update_file_1(f, depth));
    check_renamed(f);
    if (status != 0 && !keep_going_flag) return status;
    if (is_running(f)) {
      // Later double-colon entries wait until this one is finished.
      status = 0;
      break;
    }
  }

  // The waiting entries are considered too, and their prerequisites brought
  // up to date already.
  if (file->double_colon)
    for (; f != nullptr; f = f->prev) {
      f->considered = considered;
      for (dep *d = f->deps; d != nullptr; d = d->next) merge_status(status, update_file(d->file, depth + 1));
    }
  return status;
}

}  // namespace

// Steps 7 and 8 of the decision, shared with check_dep and the --graph
// walk: find an implicit rule, or fall back on the .DEFAULT recipe, then
// add the .EXTRA_PREREQS. DEFAULT_MSG is translated only when it is
// printed: this runs for every file.
void find_recipe(struct file *file, unsigned int depth, const char *default_msg) {
  if (!file->phony && file->cmds == nullptr && !file->tried_implicit) {
    if (try_implicit_rule(file, depth))
      DBF(dbg_implicit, _("Found an implicit rule for `%s'.\n"));
    else
      DBF(dbg_implicit, _("No implicit rule found for `%s'.\n"));
    file->tried_implicit = 1;
  }
  if (file->cmds == nullptr && !file->is_target && default_file != nullptr &&
      default_file->cmds != nullptr) {
    DBF(dbg_implicit, _(default_msg));
    file->cmds = default_file->cmds;
  }
  if (extra_prereqs_in_use && !file->extra_prereqs_added) add_extra_prereqs(file);
}

namespace {

// In makefile mode a prerequisite inherits the target's dontcare while it
// is updated; this restores its own afterwards.
class dontcare_scope {
 public:
  dontcare_scope(struct file *dep_file, const struct file *target) : f_(dep_file), saved_(dep_file->dontcare) {
    if (rebuilding_makefiles) f_->dontcare = target->dontcare;
  }
  ~dontcare_scope() {
    if (rebuilding_makefiles) f_->dontcare = saved_;
  }
  dontcare_scope(const dontcare_scope &) = delete;
  dontcare_scope &operator=(const dontcare_scope &) = delete;

 private:
  struct file *f_;
  unsigned int saved_;
};

void print_prereq_line(const struct file *file, const dep *d, file_timestamp d_mtime, unsigned int depth) {
  const char *fmt = nullptr;
  if (d->ignore_mtime) {
    if (ISDB(dbg_verbose)) fmt = _("Prerequisite `%s' is order-only for target `%s'.\n");
  } else if (d_mtime == mtime_nonexistent) {
    if (ISDB(dbg_basic)) fmt = _("Prerequisite `%s' of target `%s' does not exist.\n");
  } else if (d->changed) {
    if (ISDB(dbg_basic)) fmt = _("Prerequisite `%s' is newer than target `%s'.\n");
  } else if (ISDB(dbg_verbose)) {
    fmt = _("Prerequisite `%s' is older than target `%s'.\n");
  }
  if (fmt != nullptr) {
    print_spaces(depth);
    printf(fmt, dep_name(d), file->name);
    fflush(stdout);
  }
}

// A prerequisite after a .WAIT, or any but the first of a .NOTPARALLEL
// target's, is not started while one before it is still being made.
bool is_barrier(const struct file *file, const dep *d) { return d->wait_here || file->notparallel; }

bool must_wait(const struct file *file, const dep *d, bool earlier_running) {
  return earlier_running && is_barrier(file, d);
}

// Under -k, what follows a .WAIT needs what came before it: after a failure
// there it is not started at all, and the target is given up. The
// prerequisites of a .NOTPARALLEL target are only kept apart, so they all go on.
bool wait_after_failure(bool wait_mark, bool earlier_failed) { return wait_mark && earlier_failed; }

// --shuffle: the order in which a list of prerequisites is visited. Each
// run between .WAIT marks is permuted on its own; `barrier` tells which
// link now opens a run. The permutation depends only on the seed and the
// target's name, so every pass (and a replay with the seed) sees the same.
struct shuffled_dep {
  dep *d;
  bool barrier;
};

unsigned long long next_random(unsigned long long &state) {
  unsigned long long z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void permute(std::vector<shuffled_dep> &v, size_t begin, size_t end, unsigned long long &state) {
  // Only the links move: the first place of the run keeps the barrier.
  if (shuffle_mode == shuffle_kind::reverse) {
    for (size_t i = begin, j = end; i + 1 < j; ++i, --j) std::swap(v[i].d, v[j - 1].d);
    return;
  }
  for (size_t i = end - begin; i > 1; --i)
    std::swap(v[begin + i - 1].d, v[begin + size_t(next_random(state) % i)].d);
}

std::vector<shuffled_dep> shuffled_order(const struct file *owner) {
  std::vector<shuffled_dep> v;
  for (dep *d = owner->deps; d != nullptr; d = d->next) v.push_back(shuffled_dep{d, d->wait_here != 0});
  unsigned long long state = shuffle_seed ^ (static_cast<unsigned long long>(str_hash_1(owner->name)) << 20);
  size_t begin = 0;
  for (size_t i = 1; i <= v.size(); ++i)
    if (i == v.size() || v[i].barrier) {
      permute(v, begin, i, state);
      begin = i;
    }
  return v;
}

enum class visit { kept, dropped, stop };

// The walk over the prerequisites of one target and the files its recipe
// also makes.
struct prereq_walk {
  struct file *file;
  unsigned int depth;
  file_timestamp this_mtime;
  int &must_make;
  int &dep_status;
  bool &running;
  bool earlier_running = false;  // in the list being walked
  bool earlier_failed = false;   // in the list being walked
  struct file *owner = nullptr;  // whose list is being walked

  visit step(dep *d, bool wait_mark);
  void walk_list(struct file *owner);
};

// Whether F is made by FILE's own recipe: FILE itself or one made along.
bool made_along(const struct file *file, const struct file *f) {
  if (f == file) return true;
  for (const dep *ad = file->also_make; ad != nullptr; ad = ad->next)
    if (ad->file == f) return true;
  return false;
}

visit prereq_walk::step(dep *d, bool wait_mark) {
  if (earlier_running && (wait_mark || owner->notparallel)) {
    running = true;
    return visit::stop;
  }
  if (wait_after_failure(wait_mark, earlier_failed)) return visit::stop;
  // A file made along with FILE that depends on another of them (b: a in
  // "a b &: src") needs nothing more from this run: the link is no cycle.
  if (owner != file && made_along(file, d->file)) return visit::kept;
  check_renamed(d->file);
  file_timestamp mtime = file_mtime(d->file);
  check_renamed(d->file);

  if (is_updating(d->file)) {
    error(NILF, _("Circular %s <- %s dependency dropped."), file->name, d->file->name);
    return visit::dropped;
  }

  set_file_parent(d->file, file);
  int maybe_make = must_make;
  {
    dontcare_scope scope(d->file, file);
    int status = check_dep(d->file, depth, this_mtime, &maybe_make);
    earlier_failed |= status != 0;
    merge_status(dep_status, status);
  }
  if (!d->ignore_mtime) must_make = maybe_make;

  check_renamed(d->file);
  earlier_running |= chain_running(d->file);
  running |= earlier_running;

  if (dep_status != 0 && !keep_going_flag) return visit::stop;
  if (!running) d->changed = file_mtime(d->file) != mtime || mtime == mtime_nonexistent;
  return visit::kept;
}

// A dropped link is unlinked but not released: an outer frame of the walk
// may still point at it.
void prereq_walk::walk_list(struct file *list_owner) {
  earlier_running = false;
  earlier_failed = false;
  owner = list_owner;
  dep **headp = &owner->deps;
  if (shuffle_mode == shuffle_kind::none) {
    dep *lastd = nullptr;
    for (dep *d = *headp; d != nullptr; d = d->next) {
      visit v = step(d, d->wait_here != 0);
      if (v == visit::stop) return;
      if (v == visit::kept)
        lastd = d;
      else if (lastd == nullptr)
        *headp = d->next;
      else
        lastd->next = d->next;
    }
    return;
  }
  for (const shuffled_dep &s : shuffled_order(owner)) {
    visit v = step(s.d, s.barrier);
    if (v == visit::stop) return;
    if (v == visit::dropped) {
      dep **dp = headp;
      while (*dp != s.d) dp = &(*dp)->next;
      *dp = s.d->next;
    }
  }
}

// Bring every prerequisite of FILE, and of the files its recipe also makes,
// up to date; accumulates into the caller's state.
void walk_prerequisites(struct file *file, unsigned int depth, file_timestamp this_mtime, int &must_make,
                        int &dep_status, bool &running) {
  prereq_walk w{file, depth, this_mtime, must_make, dep_status, running};
  w.walk_list(file);
  for (dep *ad = file->also_make; ad != nullptr; ad = ad->next) w.walk_list(ad->file);
}

// Intermediate prerequisites are only made once the target must be remade.
void update_intermediates(struct file *file, unsigned int depth, int &dep_status, bool &running) {
  bool earlier_running = false, earlier_failed = false;
  for (dep *d = file->deps; d != nullptr; d = d->next) {
    if (must_wait(file, d, earlier_running)) {
      running = true;
      break;
    }
    if (wait_after_failure(d->wait_here, earlier_failed)) break;
    if (!d->file->intermediate) {
      earlier_running |= chain_running(d->file);
      earlier_failed |= d->file->updated && d->file->update_status > 0;
      continue;
    }
    file_timestamp mtime = file_mtime(d->file);
    check_renamed(d->file);
    set_file_parent(d->file, file);
    {
      dontcare_scope scope(d->file, file);
      int status = update_file(d->file, depth);
      earlier_failed |= status != 0;
      merge_status(dep_status, status);
    }
    check_renamed(d->file);
    earlier_running |= chain_running(d->file);
    running |= earlier_running;
    if (dep_status != 0 && !keep_going_flag) break;
    if (!running) d->changed = (file->phony && file->cmds != nullptr) || file_mtime(d->file) != mtime;
  }
}

// When an earlier visit or a recipe in progress already decides FILE, sets
// *statusp to the answer and returns true.
bool already_decided(struct file *file, unsigned int depth, int *statusp) {
  if (file->updated) {
    if (file->update_status > 0) {
      DBF(dbg_verbose, _("Recently tried and failed to update file `%s'.\n"));
      if (file->no_diag && !file->dontcare) complain(file);
      *statusp = file->update_status;
      return true;
    }
    DBF(dbg_verbose, _("File `%s' was considered already.\n"));
    *statusp = 0;
    return true;
  }

  switch (file->command_state) {
    case cs_not_started:
    case cs_deps_running:
      break;
    case cs_running:
      DBF(dbg_verbose, _("Still updating file `%s'.\n"));
      *statusp = 0;
      return true;
    case cs_finished:
      DBF(dbg_verbose, _("Finished updating file `%s'.\n"));
      *statusp = file->update_status;
      return true;
  }
  return false;
}

// FILE's own time (following a rename by directory search); a
// .LOW_RESOLUTION_TIME file counts as made at the end of its second.
file_timestamp target_mtime(struct file *&file, unsigned int depth) {
  file_timestamp this_mtime = file_mtime(file);
  check_renamed(file);
  if (this_mtime == mtime_nonexistent) {
    DBF(dbg_basic, _("File `%s' does not exist.\n"));
  } else if (this_mtime >= mtime_ordinary_min && this_mtime <= mtime_ordinary_max &&
             file->low_resolution_time) {
    long ns = file_timestamp_ns(this_mtime);
    if (ns != 0)
      error(NILF, _("*** Warning: .LOW_RESOLUTION_TIME file `%s' has a high resolution time stamp"),
            file->name);
    this_mtime += 999999999 - ns;
  }
  return this_mtime;
}

int give_up_on(struct file *file, unsigned int depth, int dep_status) {
  file->update_status = static_cast<short>(dep_status);
  notice_finished_file(file);
  DBF(dbg_verbose, _("Giving up on target file `%s'.\n"));
  if (depth == 0 && keep_going_flag && !just_print_flag && !question_flag)
    error(NILF, _("Target `%s' not remade because of errors."), file->name);
  return dep_status;
}

// Marks the prerequisites newer than FILE and returns whether any normal one
// changed while being updated.
int compare_prerequisites(struct file *file, unsigned int depth, file_timestamp this_mtime, bool noexist,
                          int *must_make_ptr) {
  int deps_changed = 0;
  for (dep *d = file->deps; d != nullptr; d = d->next) {
    file_timestamp d_mtime = file_mtime(d->file);
    check_renamed(d->file);
    if (!d->ignore_mtime) {
      if (d_mtime == mtime_nonexistent && !d->file->intermediate) *must_make_ptr = 1;
      deps_changed |= d->changed;
    }
    d->changed |= noexist || d_mtime > this_mtime;
    if (!noexist && ISDB(dbg_basic | dbg_verbose)) print_prereq_line(file, d, d_mtime, depth);
  }
  return deps_changed;
}

// The special cases that override the time comparison.
int final_must_make(struct file *file, unsigned int depth, bool noexist, int deps_changed, int must_make) {
  if (file->double_colon && file->deps == nullptr) {
    must_make = 1;
    DBF(dbg_basic, _("Target `%s' is double-colon and has no prerequisites.\n"));
  } else if (!noexist && file->is_target && !deps_changed && file->cmds == nullptr && !always_make_flag) {
    must_make = 0;
    DBF(dbg_verbose, _("No recipe for `%s' and no prerequisites actually changed.\n"));
  } else if (!must_make && file->cmds != nullptr && always_make_flag) {
    must_make = 1;
    DBF(dbg_verbose, _("Making `%s' due to always-make flag.\n"));
  }
  return must_make;
}

void keep_up_to_date(struct file *file, unsigned int depth) {
  if (ISDB(dbg_verbose)) {
    print_spaces(depth);
    printf(_("No need to remake target `%s'"), file->name);
    if (!streq(file->name, file->hname)) printf(_("; using VPATH name `%s'"), file->hname);
    puts(".");
    fflush(stdout);
  }
  notice_finished_file(file);
  // Nothing to build: the name found by directory search is the file.
  for (struct file *f = file; f != nullptr; f = f->prev) f->name = f->hname;
}

void print_remake_outcome(struct file *file, unsigned int depth) {
  switch (file->update_status) {
    case 2:
      DBF(dbg_basic, _("Failed to remake target file `%s'.\n"));
      break;
    case 0:
      DBF(dbg_basic, _("Successfully remade target file `%s'.\n"));
      break;
    case 1:
      DBF(dbg_basic, _("Target file `%s' needs remade under -q.\n"));
      break;
    default:
      break;
  }
}

int remake_target(struct file *file, unsigned int depth) {
  DBF(dbg_basic, _("Must remake target `%s'.\n"));
  // It is built under its own name, not where directory search found it.
  if (!streq(file->name, file->hname)) {
    DB(dbg_basic, (_("  Ignoring VPATH name `%s'.\n"), file->hname));
    file->ignore_vpath = 1;
  }

  remake_file(file);
  if (file->command_state != cs_finished) {
    DBF(dbg_verbose, _("Recipe of `%s' is being run.\n"));
    return 0;
  }
  print_remake_outcome(file, depth);
  file->updated = 1;
  return file->update_status;
}

int update_file_1(struct file *file, unsigned int depth) {
  DBF(dbg_verbose, _("Considering target file `%s'.\n"));
  int status;
  if (already_decided(file, depth, &status)) return status;

  file->no_diag = file->dontcare;
  ++depth;
  start_updating(file);
  // A vpath search may rename the record; updating is cleared on both.
  struct file *ofile = file;

  // Looking at the time first lets a vpath search rename the file before an
  // implicit rule is chosen for its original name.
  file_timestamp this_mtime = target_mtime(file, depth);
  bool noexist = this_mtime == mtime_nonexistent;
  int must_make = noexist;
  find_recipe(file, depth, N_("Using default recipe for `%s'.\n"));

  int dep_status = 0;
  bool running = false;
  walk_prerequisites(file, depth, this_mtime, must_make, dep_status, running);
  if (must_make || always_make_flag) update_intermediates(file, depth, dep_status, running);

  finish_updating(file);
  finish_updating(ofile);
  DBF(dbg_verbose, _("Finished prerequisites of target file `%s'.\n"));

  // A prerequisite was another target of FILE's group: its run made FILE
  // too, or is making it now. Running the recipe again would be a second run.
  if (file->updated) return file->update_status;
  if (file->command_state == cs_running) return 0;

  if (running) {
    set_command_state(file, cs_deps_running);
    --depth;
    DBF(dbg_verbose, _("The prerequisites of `%s' are being made.\n"));
    return 0;
  }
  if (dep_status != 0) return give_up_on(file, depth - 1, dep_status);

  if (file->command_state == cs_deps_running) set_command_state(file, cs_not_started);
  int deps_changed = compare_prerequisites(file, depth, this_mtime, noexist, &must_make);
  --depth;
  must_make = final_must_make(file, depth, noexist, deps_changed, must_make);
  if (!must_make) {
    keep_up_to_date(file, depth);
    return 0;
  }
  return remake_target(file, depth);
}

// An intermediate prerequisite is looked through: what counts is whether
// its own prerequisites are newer than the target.
int check_intermediate(struct file *file, unsigned int depth, file_timestamp this_mtime, int *must_make_ptr) {
  find_recipe(file, depth, N_("Using default commands for `%s'.\n"));
  check_renamed(file);
  file_timestamp mtime = file_mtime(file);
  check_renamed(file);
  if (mtime != mtime_nonexistent && mtime > this_mtime) {
    // It exists and is newer: remake the target from it.
    *must_make_ptr = 1;
    return 0;
  }

  // It may have been checked as an order-only prerequisite before and not
  // rebuilt then; look at it afresh.
  if (file->command_state != cs_running) set_command_state(file, cs_not_started);

  int dep_status = 0;
  bool deps_running = false;
  dep *ld = nullptr;
  dep *d = file->deps;
  while (d != nullptr) {
    if (must_wait(file, d, deps_running) || wait_after_failure(d->wait_here, dep_status != 0)) break;
    if (is_updating(d->file)) {
      error(NILF, _("Circular %s <- %s dependency dropped."), file->name, d->file->name);
      // Not released: the link may still be referenced further up the walk.
      if (ld == nullptr)
        file->deps = d->next;
      else
        ld->next = d->next;
      d = d->next;
      continue;
    }
    set_file_parent(d->file, file);
    int maybe_make = *must_make_ptr;
    merge_status(dep_status, check_dep(d->file, depth, this_mtime, &maybe_make));
    if (!d->ignore_mtime) *must_make_ptr = maybe_make;
    check_renamed(d->file);
    if (dep_status != 0 && !keep_going_flag) break;
    if (is_running(d->file)) deps_running = true;
    ld = d;
    d = d->next;
  }
  if (deps_running) set_command_state(file, cs_deps_running);
  return dep_status;
}

int check_dep(struct file *file, unsigned int depth, file_timestamp this_mtime, int *must_make_ptr) {
  ++depth;
  start_updating(file);
  struct file *ofile = file;
  int dep_status = 0;

  if (file->phony || !file->intermediate) {
    dep_status = update_file(file, depth);
    check_renamed(file);
    file_timestamp mtime = file_mtime(file);
    check_renamed(file);
    if (mtime == mtime_nonexistent || mtime > this_mtime) *must_make_ptr = 1;
  } else {
    dep_status = check_intermediate(file, depth, this_mtime, must_make_ptr);
  }

  finish_updating(file);
  finish_updating(ofile);
  return dep_status;
}

void remake_file(struct file *file) {
  if (file->cmds == nullptr) {
    if (file->phony || file->is_target) {
      // A target without a recipe counts as remade.
      file->update_status = 0;
    } else {
      // A prerequisite nothing can make.
      if (!rebuilding_makefiles || !file->dontcare) complain(file);
      file->update_status = 2;
    }
  } else {
    chop_commands(file->cmds);
    if (!touch_flag || file->cmds->any_recurse) {
      execute_file_commands(file);
      return;
    }
    // Under -t the touch is done by notice_finished_file.
    file->update_status = 0;
  }
  notice_finished_file(file);
}

// Closes a descriptor on every way out of touch_file.
class fd_closer {
 public:
  explicit fd_closer(int fd) : fd_(fd) {}
  ~fd_closer() {
    if (fd_ >= 0) close(fd_);
  }
  fd_closer(const fd_closer &) = delete;
  fd_closer &operator=(const fd_closer &) = delete;
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A touch that failed is a failure (2), as a recipe that failed would be.
int touch_error(const char *what, const struct file *file) {
  perror_with_name(what, file->name);
  return 2;
}

int touch_file(struct file *file) {
  prefetch_forget();
  if (!silent_flag) message(0, _("touch %s"), file->name);
  if (ar_name(file->name)) return ar_touch(file->name) != 0 ? 2 : 0;

  fd_closer fd(open(file->name, O_RDWR | O_CREAT, 0666));
  if (fd.get() < 0) return touch_error("touch: open: ", file);

  struct stat st;
  int e;
  while ((e = fstat(fd.get(), &st)) < 0 && errno == EINTR) {
  }
  if (e < 0) return touch_error("touch: fstat: ", file);
  // Rewrite the first byte with its own value: that sets the time.
  char buf = 'x';
  if (read(fd.get(), &buf, 1) < 0) return touch_error("touch: read: ", file);
  if (lseek(fd.get(), 0L, SEEK_SET) < 0L) return touch_error("touch: lseek: ", file);
  if (write(fd.get(), &buf, 1) < 0) return touch_error("touch: write: ", file);
  // An empty file just grew a byte: make it empty again.
  if (st.st_size == 0) {
    fd.reset(open(file->name, O_RDWR | O_TRUNC, 0666));
    if (fd.get() < 0) return touch_error("touch: open: ", file);
  }
  return 0;
}

file_timestamp stat_mtime(const char *name, const struct stat &st) {
  return file_timestamp_cons(name, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

constexpr unsigned int link_path_max = 1024;

// Under -L the newest time along the chain of symbolic links counts.
file_timestamp symlink_chain_mtime(const char *name, file_timestamp mtime) {
  char lpath[link_path_max];
  if (strlen(name) >= sizeof lpath) return mtime;
  strcpy(lpath, name);
  for (;;) {
    struct stat st;
    int e;
    while ((e = lstat(lpath, &st)) < 0 && errno == EINTR) {
    }
    if (e != 0) {
      if (errno != ENOENT && errno != ENOTDIR) perror_with_name("lstat: ", lpath);
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;

    file_timestamp ltime = stat_mtime(lpath, st);
    if (ltime > mtime) mtime = ltime;

    char lbuf[link_path_max];
    ssize_t llen;
    while ((llen = readlink(lpath, lbuf, sizeof lbuf)) < 0 && errno == EINTR) {
    }
    if (llen < 0) {
      perror_with_name("readlink: ", lpath);
      break;
    }
    // A text that fills the buffer may have been cut short.
    if (static_cast<size_t>(llen) >= sizeof lbuf) break;
    lbuf[llen] = '\0';

    char *p = strrchr(lpath, '/');
    if (lbuf[0] == '/' || p == nullptr)
      strcpy(lpath, lbuf);
    else if (static_cast<size_t>(p - lpath) + llen + 2 > sizeof lpath)
      break;
    else
      strcpy(p + 1, lbuf);
  }
  return mtime;
}

// The directories of the names whose times are read, held open, so that a
// stat walks one component of the name instead of all of them. A child (a
// recipe or $(shell)) may remove or replace a directory: none is used
// while a child runs, and those opened before a child started are opened
// again.
class directory_handles {
 public:
  // Stats NAME through its directory: 0 when found, ENOENT when the
  // directory has no such entry, -1 when a plain stat must answer.
  int stat_in_directory(const char *name, struct stat *st) {
    const char *slash = strrchr(name, '/');
    if (slash == nullptr || slash == name || slash[1] == '\0' || children != nullptr)
      return -1;
    if (opened_after_ != children_started)
      forget();
    const int fd = handle(std::string_view(name, slash - name));
    if (fd < 0)
      return -1;
    int e;
    while ((e = fstatat(fd, slash + 1, st, 0)) < 0 && errno == EINTR) {
    }
    return e == 0 ? 0 : errno == ENOENT ? ENOENT : -1;
  }

 private:
  struct entry {
    std::string dir;
    int fd = -1;
    bool used = false;
  };
  static constexpr unsigned int slots = 8;
  entry entries_[slots];
  unsigned int next_ = 0;
  unsigned long opened_after_ = 0;  // children started before the handles

  void forget() {
    for (entry &e : entries_) {
      if (e.used && e.fd >= 0)
        close(e.fd);
      e.used = false;
    }
    opened_after_ = children_started;
  }

  int handle(std::string_view dir) {
    for (const entry &e : entries_)
      if (e.used && e.dir == dir)
        return e.fd;
    entry &e = entries_[next_++ % slots];
    if (e.used && e.fd >= 0)
      close(e.fd);
    e.dir.assign(dir);
    e.used = true;
    do {
      e.fd = open(e.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (e.fd < 0 && errno == EINTR);
    return e.fd;
  }
};

directory_handles mtime_directories;

file_timestamp name_mtime(const char *name) {
  struct stat st;
  int e = prefetched_mtime(name, &st.st_mtim);
  if (e < 0) e = mtime_directories.stat_in_directory(name, &st);
  if (e == ENOENT) {
    errno = ENOENT;
    e = -1;
  } else if (e != 0) {
    while ((e = stat(name, &st)) < 0 && errno == EINTR) {
    }
  }
  file_timestamp mtime;
  if (e == 0) {
    mtime = stat_mtime(name, st);
  } else if (errno == ENOENT || errno == ENOTDIR) {
    mtime = mtime_nonexistent;
  } else {
    perror_with_name("stat: ", name);
    return mtime_nonexistent;
  }
  if (check_symlink_flag) mtime = symlink_chain_mtime(name, mtime);
  return mtime;
}

const char *library_search(const char *lib, file_timestamp *mtime_ptr) {
  static const char *const dirs[] = {"/lib", "/usr/lib", "/usr/local/lib"};
  constexpr unsigned int ndirs = sizeof dirs / sizeof dirs[0];
  static std::string buf;

  char *libpatterns = xstrdup(variable_expand("$(.LIBPATTERNS)"));
  const char *name = lib + 2;

  const char *found = nullptr;
  unsigned int best_vpath = 0, best_path = 0;
  const char *p2 = libpatterns;
  char *p;
  unsigned int len;
  while ((p = find_next_token(&p2, &len)) != nullptr) {
    char saved = p[len];
    p[len] = '\0';
    char *percent = find_percent(p);
    if (percent == nullptr) {
      error(NILF, _(".LIBPATTERNS element `%s' is not a pattern"), p);
      p[len] = saved;
      continue;
    }
    std::string candidate(p, percent - p);
    candidate += name;
    candidate += percent + 1;
    p[len] = saved;

    // The current directory beats everything, in pattern order.
    file_timestamp mtime = name_mtime(candidate.c_str());
    if (mtime != mtime_nonexistent) {
      if (mtime_ptr != nullptr) *mtime_ptr = mtime;
      found = strcache_add(candidate.c_str());
      break;
    }

    unsigned int vpath_index, path_index;
    const char *f = vpath_search(candidate.c_str(), mtime_ptr ? &mtime : nullptr, &vpath_index, &path_index);
    if (f != nullptr && (found == nullptr || vpath_index < best_vpath ||
                         (vpath_index == best_vpath && path_index < best_path))) {
      found = f;
      best_vpath = vpath_index;
      best_path = path_index;
      if (mtime_ptr != nullptr) *mtime_ptr = mtime;
    }

    // The standard directories rank after every vpath result.
    unsigned int vpath_rank = UINT_MAX - ndirs;
    for (const char *dir : dirs) {
      buf.assign(dir);
      buf += '/';
      buf += candidate;
      mtime = name_mtime(buf.c_str());
      if (mtime != mtime_nonexistent && (found == nullptr || vpath_rank < best_vpath)) {
        found = strcache_add(buf.c_str());
        best_vpath = vpath_rank;
        best_path = 0;
        if (mtime_ptr != nullptr) *mtime_ptr = mtime;
      }
      ++vpath_rank;
    }
  }
  free(libpatterns);
  return found;
}

// Where the archive of a member reference was found elsewhere through
// directory search, the member's name follows it.
file_timestamp archive_member_mtime(struct file *&file, int search, bool &archive_missing) {
  char *arname, *memname;
  ar_parse_name(file->name, &arname, &memname);
  struct file *arfile = lookup_file(arname);
  if (arfile == nullptr) arfile = enter_file(strcache_add(arname));
  file_timestamp mtime = f_mtime(arfile, search);
  check_renamed(arfile);

  if (search && strcmp(arfile->hname, arname) != 0) {
    std::string name(arfile->hname);
    name += '(';
    name += memname;
    name += ')';
    // Found through GPATH: make the change permanent; otherwise only re-key.
    if (arfile->name == arfile->hname)
      rename_file(file, strcache_add(name.c_str()));
    else
      rehash_file(file, strcache_add(name.c_str()));
    check_renamed(file);
  }
  free(arname);
  file->low_resolution_time = 1;

  if (mtime == mtime_nonexistent) {
    archive_missing = true;
    return mtime_nonexistent;
  }
  time_t member_date = ar_member_date(file->hname);
  return member_date == static_cast<time_t>(-1) ? mtime_nonexistent
                                                : file_timestamp_cons(file->hname, member_date, 0);
}

// Times in the future are reported once per run.
void check_clock_skew(const struct file *file, file_timestamp mtime) {
  static file_timestamp adjusted_now = 0;
  if (clock_skew_detected || mtime == mtime_nonexistent || mtime == mtime_new || file->updated) return;
  if (adjusted_now >= mtime) return;

  int resolution;
  file_timestamp now = file_timestamp_now(&resolution);
  adjusted_now = now + (resolution - 1);
  if (adjusted_now >= mtime) return;

  double from_now = static_cast<double>(file_timestamp_s(mtime) - file_timestamp_s(now)) +
                    static_cast<double>(file_timestamp_ns(mtime) - file_timestamp_ns(now)) / 1e9;
  char from_now_string[100];
  if (from_now >= 99 && from_now <= 4294967295.0)
    snprintf(from_now_string, sizeof from_now_string, "%lu", static_cast<unsigned long>(from_now));
  else
    snprintf(from_now_string, sizeof from_now_string, "%.2g", from_now);
  error(NILF, _("Warning: File `%s' has modification time %s s in the future"), file->name, from_now_string);
  clock_skew_detected = 1;
}

// The command line's -t, -q and -n, which remaking makefiles suspends for
// the makefiles not named as goals.
struct run_modes {
  int touch, question, just_print;
  void restore() const {
    touch_flag = touch;
    question_flag = question;
    just_print_flag = just_print;
  }
};

void set_modes_for(const struct file *file, const run_modes &modes) {
  if (!rebuilding_makefiles) return;
  // Makefiles not named as goals are really remade even under -t/-q/-n.
  if (file->cmd_target)
    modes.restore();
  else
    touch_flag = question_flag = just_print_flag = 0;
}

// Folds the result X of updating FILE for goal G into *statusp; returns
// whether the pass over the goals stops here.
int note_goal_outcome(struct file *&file, const dep *g, int x, int *statusp) {
  int stop = 0;
  if ((x != 0 || file->updated) && *statusp < 1) {
    if (file->update_status != 0) {
      *statusp = file->update_status;
      stop = question_flag && !keep_going_flag && !rebuilding_makefiles;
    } else {
      file_timestamp mtime = file_mtime_1(file, !rebuilding_makefiles);
      check_renamed(file);
      if (file->updated && g->changed && mtime != file->mtime_before_update) {
        // A makefile only printed or examined must not cause a restart.
        if (!rebuilding_makefiles || (!just_print_flag && !question_flag)) *statusp = 0;
        if (rebuilding_makefiles && file->dontcare) stop = 1;
      }
    }
  }
  return stop;
}

// Updates each entry of goal G's double-colon chain; returns whether to stop.
int update_goal(dep *g, const run_modes &modes, int *statusp, bool *any_not_updated) {
  int stop = 0;
  struct file *file = g->file->double_colon ? g->file->double_colon : g->file;
  for (; file != nullptr; file = file->prev) {
    file->dontcare = g->dontcare;
    check_renamed(file);
    set_modes_for(file, modes);

    unsigned int ocommands_started = commands_started;
    int x = update_file(file, rebuilding_makefiles ? 1 : 0);
    check_renamed(file);
    if (commands_started > ocommands_started) g->changed = 1;

    stop = note_goal_outcome(file, g, x, statusp);
    if (!file->updated) *any_not_updated = true;
    file->dontcare = 0;
    if (stop) break;
  }
  return stop;
}

void report_goal_done(const dep *g) {
  struct file *file = g->file;
  check_renamed(file);
  if (!rebuilding_makefiles && file->update_status == 0 && !g->changed && !silent_flag && !question_flag)
    message(1, (file->phony || file->cmds == nullptr) ? _("Nothing to be done for `%s'.")
                                                       : _("`%s' is up to date."),
            file->name);
}

// One pass over the goals, dropping those that are done; returns whether it
// reached the end of the list.
bool goal_pass(dep **goalsp, const run_modes &modes, int *statusp) {
  dep *lastgoal = nullptr;
  dep *g = *goalsp;
  while (g != nullptr) {
    bool any_not_updated = false;
    int stop = update_goal(g, modes, statusp, &any_not_updated);
    if (!stop && any_not_updated) {
      lastgoal = g;
      g = g->next;
      continue;
    }

    report_goal_done(g);
    dep *next = g->next;
    if (lastgoal == nullptr)
      *goalsp = next;
    else
      lastgoal->next = next;
    free_dep(g);
    g = next;
    if (stop) break;
  }
  return g == nullptr;
}

}  // namespace

int update_goal_chain(dep *goals_in) {
  const run_modes modes{touch_flag, question_flag, just_print_flag};
  int status = -1;

  dep *goals = copy_dep_chain(goals_in);
  for (dep *g = goals; g != nullptr; g = g->next) g->changed = 0;
  considered = 1;

  while (goals != nullptr) {
    start_waiting_jobs();
    reap_children(1, 0);
    // Every remaining goal was visited: the next pass starts afresh. (When a
    // stop came at the last goal, the kept goals were visited too.)
    if (goal_pass(&goals, modes, &status)) considered = !considered;
  }

  if (rebuilding_makefiles) modes.restore();
  return status;
}

namespace {

// Under -t a group's recipe would have made every member: they are all
// touched at once, so that a later run finds the whole group up to date.
void touch_group(struct file *file) {
  for (dep *d = file->also_make; d != nullptr; d = d->next) {
    struct file *m = d->file;
    if (m->updated || m->phony || m->command_state == cs_running) continue;
    m->update_status = static_cast<short>(touch_file(m));
    ++commands_started;
    m->command_state = cs_finished;
    m->updated = 1;
    if (m->mtime_before_update == mtime_unknown) m->mtime_before_update = m->last_mtime;
    m->last_mtime = mtime_new;
  }
}

}  // namespace

void notice_finished_file(struct file *file) {
  const bool ran = file->command_state == cs_running;
  bool touched = false;

  file->command_state = cs_finished;
  file->updated = 1;

  if (touch_flag && file->update_status == 0) {
    // A recipe made only of recursive lines was run instead of touching.
    bool all_recursive = file->cmds != nullptr && file->cmds->any_recurse && all_lines_recurse(file->cmds);
    if (!all_recursive) {
      if (file->phony) {
        file->update_status = 0;
      } else if (file->cmds != nullptr) {
        file->update_status = static_cast<short>(touch_file(file));
        // Counts as a run, so that no "up to date" message follows.
        ++commands_started;
        touched = true;
        if (file->grouped && file->update_status == 0) touch_group(file);
      }
    }
  }

  if (file->mtime_before_update == mtime_unknown) file->mtime_before_update = file->last_mtime;

  if ((ran && !file->phony) || touched) {
    bool has_nonrecursive = false;
    if ((question_flag || just_print_flag || touch_flag) && file->cmds != nullptr) {
      // Under -n/-q/-t the file counts as remade without having changed on
      // disk, unless only recursive lines ran (they really did the work).
      has_nonrecursive = file->cmds->lines_flags != nullptr && !all_lines_recurse(file->cmds);
    } else if (file->is_target && file->cmds == nullptr) {
      has_nonrecursive = true;
    }
    file->last_mtime = has_nonrecursive ? mtime_new : mtime_unknown;
  }

  if (file->double_colon) {
    // Once every entry is done, they share the newest time as one file.
    file_timestamp max_mtime = file->last_mtime;
    struct file *f;
    for (f = file->double_colon; f != nullptr && f->updated; f = f->prev)
      if (max_mtime != mtime_unknown && (f->last_mtime == mtime_unknown || f->last_mtime > max_mtime))
        max_mtime = f->last_mtime;
    if (f == nullptr)
      for (f = file->double_colon; f != nullptr; f = f->prev) f->last_mtime = max_mtime;
  }

  if (ran && file->update_status != -1) {
    // The recipe made the also_make files too, or failed for them as well.
    for (dep *d = file->also_make; d != nullptr; d = d->next) {
      d->file->command_state = cs_finished;
      d->file->updated = 1;
      d->file->update_status = file->update_status;
      if (d->file->phony) continue;
      // Under -n or -q the group's other targets count as remade like this
      // one, so that what depends on them shows up as out of date too.
      if (d->file->grouped && file->last_mtime == mtime_new && !file->phony)
        d->file->last_mtime = mtime_new;
      else
        f_mtime(d->file, 0);
    }
  } else if (file->update_status == -1) {
    // Nothing needed doing.
    file->update_status = 0;
  }
}

file_timestamp f_mtime(struct file *file, int search) {
  file_timestamp mtime;
  if (ar_name(file->name)) {
    bool archive_missing = false;
    mtime = archive_member_mtime(file, search, archive_missing);
    // The members of a missing archive are missing too; nothing is stored.
    if (archive_missing) return mtime_nonexistent;
  } else {
    mtime = name_mtime(file->name);
    if (mtime == mtime_nonexistent && search && !file->ignore_vpath) {
      const char *name = vpath_search(file->name, &mtime, nullptr, nullptr);
      if (name == nullptr && file->name[0] == '-' && file->name[1] == 'l')
        name = library_search(file->name, &mtime);
      if (name != nullptr) {
        // A search that needed no stat call leaves the time unknown.
        if (mtime != mtime_unknown) file->last_mtime = mtime;

        size_t namelen = strlen(name), flen = strlen(file->name);
        if (namelen > flen && gpath_search(name, namelen - flen - 1)) {
          // Found in GPATH: it is rebuilt in place, so take that name now.
          rename_file(file, name);
          check_renamed(file);
          return file_mtime(file);
        }
        // Otherwise the name is adopted only if no remake is needed.
        rehash_file(file, name);
        check_renamed(file);
        // Times given by -o and -W stay as they are.
        if (mtime != mtime_old && mtime != mtime_new) mtime = name_mtime(name);
      }
    }
  }

  check_clock_skew(file, mtime);

  for (struct file *f = file->double_colon ? file->double_colon : file; f != nullptr; f = f->prev) {
    // Marked intermediate, yet it existed before the run: not ours to delete.
    if (mtime != mtime_nonexistent && f->command_state == cs_not_started && !f->tried_implicit &&
        f->intermediate)
      f->intermediate = 0;
    f->last_mtime = mtime;
  }
  return mtime;
}
