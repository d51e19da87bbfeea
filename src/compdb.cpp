// The compilation database of --compile-commands: the compiler commands a
// run executes (or would, under -n), in the JSON array that C-family
// tooling reads. Each invocation, sub-makes included, merges its commands
// into the one file at its end, under a lock, by replacing the file.
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "filedef.h"
#include "trace.h"
#include "variable.h"

namespace {

// One recorded compile of one source file. directory and file together form the key by which both
// the in-memory list and the merge with the existing file recognise the same entry; a command that
// names two sources yields two of these with equal arguments.
struct compile_entry {
  std::string directory;
  std::string file;
  std::vector<std::string> arguments;
  std::string output;
};

// Filled by note_entry while recipes run and emptied once write_compile_commands has replaced the
// file. No two elements share both directory and file.
std::vector<compile_entry> entries;

// ---------------------------------------------------------------------------
// Splitting a command text into simple commands, the way the shell would.

struct word {
  // The text after quote removal. When expands is set it still holds the raw "$X", so it must not
  // be taken for the word's real value.
  std::string text;
  bool expands = false;  // holds a shell expansion: its value is unknown
};

using simple_command = std::vector<word>;

// The first words that open compound commands, whose parts cannot be told
// apart without a shell.
constexpr std::array<std::string_view, 17> compound_words = {
    "for", "while", "until", "if", "case", "select", "function", "{", "}",
    "then", "do", "done", "fi", "esac", "elif", "else", "[["};

// A one-pass scanner: step() consumes at least one character and updates the current word, the
// current command or the list of finished commands. An object splits one text, because i_ and the
// lists are not reset. The text is held as a view and must outlive the splitter.
class command_splitter {
 public:
  // Under .ONESHELL the text is the whole recipe, and each of its lines may
  // still begin with the prefix characters.
  command_splitter(std::string_view text, bool line_prefixes) : s_(text), line_prefixes_(line_prefixes) {}

  // False when the text holds what cannot be split safely: subshells,
  // command substitution, here-documents, compound commands.
  bool split(std::vector<simple_command> &out) {
    while (i_ < s_.size()) {
      if (!step()) return false;
    }
    // The text need not end in a separator, so the last word and command are still pending here.
    end_word();
    end_command();
    // The result is handed over before the check for compound words, so out is already filled when
    // that check returns false; callers have to go by the return value.
    out = std::move(commands_);
    for (const simple_command &c : out)
      if (!c.empty() && std::find(compound_words.begin(), compound_words.end(), c[0].text) != compound_words.end())
        return false;
    return true;
  }

 private:
  std::string_view s_;
  bool line_prefixes_;
  size_t i_ = 0;
  word cur_;
  // Kept apart from the text being empty, so that '' or "" still counts as a word, an empty
  // argument.
  bool in_word_ = false;
  bool quoted_ = false;          // the current word has a quoted part
  bool redirect_target_ = false; // the next word is a redirection's file
  simple_command command_;
  std::vector<simple_command> commands_;

  char peek(size_t k = 1) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  // Finishes the pending word, if any. The word after a redirection operator is dropped instead of
  // stored, so "gcc -c a.c > log" gives three words.
  void end_word() {
    if (in_word_) {
      if (redirect_target_)
        redirect_target_ = false;
      else
        command_.push_back(std::move(cur_));
    }
    cur_ = word{};
    in_word_ = quoted_ = false;
  }

  void end_command() {
    // Empty commands are not stored, so the c[0] in split's check has something to look at, and
    // blank lines or doubled separators leave no trace.
    if (!command_.empty()) commands_.push_back(std::move(command_));
    command_.clear();
  }

  // Nothing is special between single quotes, so the text up to the next quote is copied whole and
  // expands stays as it was. An unclosed quote fails the split.
  bool single_quoted() {
    size_t close = s_.find('\'', i_ + 1);
    if (close == std::string_view::npos) return false;
    cur_.text.append(s_.substr(i_ + 1, close - i_ - 1));
    in_word_ = quoted_ = true;
    i_ = close + 1;
    return true;
  }

  // Scans up to the closing quote and leaves i_ just after it. Text before or after the quotes
  // joins the same word: -D"A B"c becomes one argument.
  bool double_quoted() {
    in_word_ = quoted_ = true;
    for (++i_; i_ < s_.size(); ++i_) {
      char c = s_[i_];
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c == '`') return false;
      if (c == '$') cur_.expands = true;
      // Inside double quotes a backslash escapes just these characters and is otherwise kept as
      // text. strchr also finds the terminating null, which peek() returns at the end of the text,
      // hence the extra test. An escaped newline vanishes altogether.
      if (c == '\\' && strchr("$`\"\\\n", peek()) != nullptr && peek() != '\0') {
        if (peek() != '\n') cur_.text += peek();
        ++i_;
        continue;
      }
      cur_.text += c;
    }
    return false;
  }

  // A redirection operator at i_; the descriptor number before it, if
  // any, is not a word.
  bool redirection() {
    // In "2>log" the 2 is a descriptor and is discarded. In "a2>log" the word is not all digits
    // and stays an argument, and a quoted "2" stays one too.
    if (in_word_ && !quoted_ && !cur_.text.empty() &&
        std::all_of(cur_.text.begin(), cur_.text.end(), [](char c) { return ISDIGIT(c); })) {
      cur_ = word{};
      in_word_ = false;
    }
    // Must come before redirect_target_ is set below, or the word in front of the operator would
    // be dropped as if it were the file name.
    end_word();
    if (s_[i_] == '<' && peek() == '<') return false;  // here-document
    ++i_;
    while (i_ < s_.size() && (s_[i_] == '>' || s_[i_] == '|' || s_[i_] == '&')) ++i_;
    // ">&2" and "<&-" duplicate or close a descriptor: no file follows.
    if (s_[i_ - 1] == '&' && i_ < s_.size() && (ISDIGIT(s_[i_]) || s_[i_] == '-')) {
      while (i_ < s_.size() && (ISDIGIT(s_[i_]) || s_[i_] == '-')) ++i_;
      return true;
    }
    // The file name may follow after blanks, as in "> log", so it is left for end_word to discard.
    redirect_target_ = true;
    return true;
  }

  // Handles one character or one whole construct at i_ and moves past it. False means the whole
  // text is given up, not just the current command.
  bool step() {
    char c = s_[i_];
    // Prefixes count just before the first word of a command. Each call removes one, so "@-gcc"
    // takes two steps to reach gcc, while the dash of "-c" further on is kept.
    if (line_prefixes_ && command_.empty() && !in_word_ && (c == '@' || c == '+' || c == '-')) {
      ++i_;
      return true;
    }
    switch (c) {
      case '\\':
        // Outside quotes a backslash makes the next character literal. Before a newline both
        // vanish and the word goes on, joining the lines. At the very end of the text i_ runs past
        // the size, which the loop in split tolerates.
        if (peek() != '\n' && peek() != '\0') {
          cur_.text += peek();
          in_word_ = quoted_ = true;
        }
        i_ += 2;
        return true;
      case '\'':
        return single_quoted();
      case '"':
        return double_quoted();
      case '`':
      case '(':
      case ')':
        return false;
      case '$':
        if (peek() == '(') return false;
        // The dollar sign and the name after it are kept as ordinary text; the flag is what later
        // keeps the command from being recorded.
        cur_.expands = true;
        break;
      case ' ':
      case '\t':
        end_word();
        ++i_;
        return true;
      case '#':
        // Inside a word, as in "a#b", the sign is plain text. A comment stops before its newline,
        // which then ends the command in the next step.
        if (in_word_) break;
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        return true;
      case '&':
        if (peek() == '>') return redirection();
        [[fallthrough]];
      case ';':
      case '|':
      case '\n':
        end_word();
        end_command();
        // Clears an operator that had no file name after it, so that the first word of the next
        // command is not swallowed.
        redirect_target_ = false;
        ++i_;
        if ((c == '&' || c == '|') && peek(0) == c) ++i_;
        return true;
      case '<':
      case '>':
        return redirection();
      default:
        break;
    }
    cur_.text += c;
    in_word_ = true;
    ++i_;
    return true;
  }
};

// ---------------------------------------------------------------------------
// Recognising compiler commands.

std::string_view base_name(std::string_view w) {
  size_t slash = w.rfind('/');
  return slash == std::string_view::npos ? w : w.substr(slash + 1);
}

// cc, c++, gcc, g++, clang, clang++, after an optional target prefix
// ("x86_64-linux-gnu-") and before an optional version ("-12", "-17.0").
bool is_compiler_name(std::string_view w) {
  // Worked example: "/usr/bin/x86_64-linux-gnu-g++-12" loses its directory, then "-12", as only
  // digits and dots follow the last dash. What is left ends in "g++" with a dash before it, so it
  // matches. "myg++" does not, for want of that dash.
  std::string_view b = base_name(w);
  size_t dash = b.rfind('-');
  if (dash != std::string_view::npos && dash + 1 < b.size() &&
      b.find_first_not_of("0123456789.", dash + 1) == std::string_view::npos)
    b = b.substr(0, dash);
  for (std::string_view name : {"cc", "c++", "gcc", "g++", "clang", "clang++"}) {
    if (b == name) return true;
    if (b.size() > name.size() && b.substr(b.size() - name.size()) == name && b[b.size() - name.size() - 1] == '-')
      return true;
  }
  return false;
}

bool is_launcher(std::string_view w) {
  std::string_view b = base_name(w);
  return b == "ccache" || b == "sccache" || b == "distcc" || b == "icecc";
}

bool has_source_suffix(std::string_view w) {
  size_t dot = w.rfind('.');
  // A name such as ".c" or "dir/.c" is a hidden file without a suffix, not a C source.
  if (dot == std::string_view::npos || dot == 0 || w[dot - 1] == '/') return false;
  std::string_view suffix = w.substr(dot + 1);
  for (std::string_view s : {"c", "cc", "cpp", "cxx", "C", "m", "mm", "S", "s"})
    if (suffix == s) return true;
  return false;
}

// Options whose value is the next word; it is never the source.
bool takes_separate_value(std::string_view w) {
  for (std::string_view o : {"-I", "-D", "-U", "-MF", "-MT", "-MQ", "-include", "-imacros", "-isystem", "-iquote",
                             "-idirafter", "-isysroot", "-x", "-L", "-Xlinker", "-Xassembler", "-Xpreprocessor",
                             "-arch", "-target", "-aux-info", "-dumpbase", "-dumpdir"})
    if (w == o) return true;
  return false;
}

// Tells whether a word is a leading "NAME=value" of a simple command. "CFLAGS=-O2" passes; "-DX=1"
// fails on its dash, and "=x" on its empty name.
bool is_assignment(const word &w) {
  const std::string &t = w.text;
  size_t eq = t.find('=');
  if (eq == std::string::npos || eq == 0 || ISDIGIT(t[0])) return false;
  return std::all_of(t.begin(), t.begin() + long(eq), [](char c) { return isalnum((unsigned char)c) || c == '_'; });
}

// The words of $(CC) and $(CXX) as F sees them.
std::vector<std::string> compiler_words(file *f) {
  // An unset CC or CXX must not bring up a warning the makefile did not cause, so the flag is
  // cleared for this expansion and then put back.
  int saved = warn_undefined_variables_flag;
  warn_undefined_variables_flag = 0;
  char *text = allocated_variable_expand_for_file("$(CC) $(CXX)", f);
  warn_undefined_variables_flag = saved;
  std::vector<std::string> words;
  for (const char *p = text; *p != '\0';) {
    while (ISSPACE(*p)) ++p;
    const char *start = p;
    while (*p != '\0' && !ISSPACE(*p)) ++p;
    if (p > start) words.emplace_back(start, size_t(p - start));
  }
  free(text);
  return words;
}

// Accepts the usual compiler names and also any word of $(CC) or $(CXX), which lets a compiler
// with an unusual name be recognised. Options inside those variables are in the list as well.
struct compiler_check {
  std::vector<std::string> cc_words;
  bool known(std::string_view w) const {
    return is_compiler_name(w) || std::find(cc_words.begin(), cc_words.end(), w) != cc_words.end();
  }
};

// Leading launchers ("ccache gcc ...") are dropped, so that the first
// argument is the compiler itself, as the tools reading the file expect.
std::vector<std::string> compiler_arguments(const simple_command &cmd, size_t first, const compiler_check &cc) {
  std::vector<std::string> args;
  for (size_t k = first; k < cmd.size(); ++k) args.push_back(cmd[k].text);
  // The dash test matters when CC is "mycc -m32": both words are known, and without it mycc would
  // be dropped as a launcher, leaving "-m32" in front. An empty result means the command is not a
  // compilation.
  while (args.size() > 1 && !is_compiler_name(args[0]) && (is_launcher(args[0]) || cc.known(args[0])) &&
         args[1][0] != '-' && cc.known(args[1]))
    args.erase(args.begin());
  if (args.empty() || !cc.known(args[0])) args.clear();
  return args;
}

// "src/foo.c" with suffix o gives "foo.o", without the directory, as compilers do when no -o is
// given. The source must contain a dot, which has_source_suffix has ensured.
std::string default_output(std::string_view source, char suffix) {
  std::string_view b = base_name(source);
  return std::string(b.substr(0, b.rfind('.'))) + '.' + suffix;
}

// A later command for the same file and directory takes the earlier one's place in the list, so
// the last compile of a source wins.
void note_entry(compile_entry e) {
  for (compile_entry &old : entries)
    if (old.file == e.file && old.directory == e.directory) {
      old = std::move(e);
      return;
    }
  entries.push_back(std::move(e));
}

// Records one entry per source file when ARGS compile.
void note_compilation(const std::string &dir, const std::vector<std::string> &args) {
  // Becomes the suffix of the default output. -c wins over -S in either order.
  char mode = '\0';
  bool preprocess = false;
  std::string output;
  std::vector<std::string> sources;
  for (size_t k = 1; k < args.size(); ++k) {
    const std::string &w = args[k];
    if (w == "-c")
      mode = 'o';
    else if (w == "-S")
      mode = mode == '\0' ? 's' : mode;
    else if (w == "-E")
      preprocess = true;
    else if (w == "-o" && k + 1 < args.size())
      output = args[++k];
    else if (w.size() > 2 && w.compare(0, 2, "-o") == 0)
      output = w.substr(2);
    else if (takes_separate_value(w))
      ++k;
    else if (w[0] != '-' && has_source_suffix(w))
      sources.push_back(w);
  }
  // Plain links and commands that compile and link in one go, such as "gcc a.c -o prog", are not
  // recorded. A run with -E counts when it names an output file.
  if (sources.empty() || (mode == '\0' && !(preprocess && !output.empty()))) return;
  for (const std::string &src : sources)
    note_entry(compile_entry{dir, src, args, !output.empty() ? output : default_output(src, mode == '\0' ? 'o' : mode)});
}

// An absolute path without "." and ".." components and doubled slashes.
std::string normal_path(std::string_view path) {
  std::vector<std::string_view> parts;
  for (size_t i = 0; i < path.size();) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out;
  for (std::string_view part : parts) (out += '/') += part;
  return out.empty() ? "/" : out;
}

// DIR as changed by "cd ARG"; empty when that cannot be known.
std::string change_directory(const std::string &dir, const simple_command &cmd) {
  // A bare "cd", "cd -", "~" and unexpanded variables depend on the state of the shell. The empty
  // result makes record_compile_commands stop, since later relative paths could not be placed.
  if (cmd.size() != 2 || cmd[1].expands || cmd[1].text.empty() || cmd[1].text == "-" || cmd[1].text[0] == '~')
    return "";
  return normal_path(cmd[1].text[0] == '/' ? cmd[1].text : dir + '/' + cmd[1].text);
}

// ---------------------------------------------------------------------------
// The database file.

// A minimal reader of the existing file: the text of each element of the
// top-level array, with its "file" and "directory" strings.
class json_reader {
 public:
  explicit json_reader(std::string_view text) : s_(text) {}

  // text points into the string given to the reader, which must outlive the elements. file and
  // directory are decoded copies, and stay empty for an element that lacks them or is no object.
  struct element {
    std::string_view text;
    std::string file, directory;
  };

  bool read_array(std::vector<element> &out) {
    skip_space();
    if (i_ == s_.size()) return true;  // an empty file holds no entries
    if (!take('[')) return false;
    skip_space();
    // Anything but white space after the closing bracket makes the file invalid.
    if (take(']')) return at_end();
    for (;;) {
      skip_space();
      element e;
      size_t start = i_;
      if (peek() == '{') {
        if (!read_object(e)) return false;
      } else if (!skip_value()) {
        return false;
      }
      e.text = s_.substr(start, i_ - start);
      out.push_back(std::move(e));
      skip_space();
      if (take(']')) return at_end();
      if (!take(',')) return false;
    }
  }

 private:
  std::string_view s_;
  bool line_prefixes_;
  size_t i_ = 0;

  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  void skip_space() {
    while (i_ < s_.size() && ISSPACE(s_[i_])) ++i_;
  }
  bool at_end() {
    skip_space();
    return i_ == s_.size();
  }

  static void append_utf8(std::string &out, unsigned long cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xc0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3f));
    } else {
      out += char(0xe0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3f));
      out += char(0x80 | (cp & 0x3f));
    }
  }

  // Reads a quoted string and decodes its escapes into out, or merely steps over it when out is
  // null. False for an unclosed string or an unknown escape.
  bool read_string(std::string *out) {
    if (!take('"')) return false;
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        if (out) *out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      // The two strings run in parallel: the position of the escape letter in the first gives its
      // character in the second. For n that is position 5, a newline.
      std::string_view plain = "\"\\/bfnrt", value = "\"\\/\b\f\n\r\t";
      if (size_t k = plain.find(e); k != std::string_view::npos) {
        if (out) *out += value[k];
      } else if (e == 'u' && i_ + 4 <= s_.size()) {
        std::string hex(s_.substr(i_, 4));
        i_ += 4;
        if (out) append_utf8(*out, strtoul(hex.c_str(), nullptr, 16));
      } else {
        return false;
      }
    }
    return false;
  }

  bool read_object(element &e) {
    take('{');
    skip_space();
    if (take('}')) return true;
    for (;;) {
      skip_space();
      std::string key;
      if (!read_string(&key)) return false;
      skip_space();
      if (!take(':')) return false;
      skip_space();
      // Only these two keys matter for the merge. The other values are stepped over, and survive
      // because the element is later copied as text.
      std::string *slot = key == "file" ? &e.file : key == "directory" ? &e.directory : nullptr;
      if (slot != nullptr && peek() == '"') {
        if (!read_string(slot)) return false;
      } else if (!skip_value()) {
        return false;
      }
      skip_space();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  // Steps over one value of any kind, calling itself for nested ones. Numbers and words such as
  // true are checked loosely by their characters. Consuming nothing is a failure, which rejects
  // the missing value in "[1,]".
  bool skip_value() {
    char c = peek();
    if (c == '"') return read_string(nullptr);
    if (c == '{' || c == '[') {
      char close = c == '{' ? '}' : ']';
      ++i_;
      skip_space();
      if (take(close)) return true;
      for (;;) {
        skip_space();
        if (c == '{') {
          if (!read_string(nullptr)) return false;
          skip_space();
          if (!take(':')) return false;
          skip_space();
        }
        if (!skip_value()) return false;
        skip_space();
        if (take(close)) return true;
        if (!take(',')) return false;
      }
    }
    size_t start = i_;
    while (i_ < s_.size() && (isalnum((unsigned char)s_[i_]) || strchr("+-.", s_[i_]) != nullptr)) ++i_;
    return i_ > start;
  }
};

// The text starts without indentation because write_compile_commands puts the newline and two
// blanks before each element.
std::string entry_text(const compile_entry &e) {
  std::string s = "{\n    \"directory\": ";
  append_json_string(s, e.directory);
  s += ",\n    \"file\": ";
  append_json_string(s, e.file);
  s += ",\n    \"arguments\": [";
  for (size_t k = 0; k < e.arguments.size(); ++k) {
    if (k > 0) s += ", ";
    append_json_string(s, e.arguments[k]);
  }
  s += "],\n    \"output\": ";
  append_json_string(s, e.output);
  s += "\n  }";
  return s;
}

bool read_whole_file(const char *path, std::string &text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text = read_all(fd);
  close(fd);
  return true;
}

}  // namespace

void record_compile_commands(file *f, const char *cmd) {
  if (starting_directory == nullptr) return;
  std::vector<simple_command> commands;
  // Either the whole text is split or nothing of it is recorded.
  if (!command_splitter(cmd, one_shell != 0).split(commands)) return;
  compiler_check cc{compiler_words(f)};
  std::string dir = starting_directory;
  for (const simple_command &c : commands) {
    // The directory carries over from one command to the next within this text, so "cd sub && gcc
    // -c a.c" is recorded under sub. Each call begins again at the starting directory.
    if (dir.empty()) return;  // after a "cd" that cannot be followed
    size_t first = 0;
    while (first < c.size() && is_assignment(c[first])) ++first;
    if (first == c.size()) continue;
    if (c[first].text == "cd") {
      dir = change_directory(dir, simple_command(c.begin() + long(first), c.end()));
      continue;
    }
    // Such a command is skipped on its own, since its real arguments are unknown; the ones after
    // it are still looked at.
    if (std::any_of(c.begin() + long(first), c.end(), [](const word &w) { return w.expands; })) continue;
    std::vector<std::string> args = compiler_arguments(c, first, cc);
    if (!args.empty()) note_compilation(dir, args);
  }
}

void write_compile_commands(const char *path) {
  // Declared at this level because the elements in old are views into it until the new text is
  // complete.
  std::string old_text;
  // With nothing to add, an existing file is left untouched. When there is none, the run goes on
  // and writes an empty array.
  if (entries.empty() && access(path, F_OK) == 0) return;

  // Taken before the file is read and held until the function returns. Were it taken later,
  // another make could replace the file between the read and the write, and its entries would be
  // lost.
  directory_lock lock(path);
  std::vector<json_reader::element> old;
  if (read_whole_file(path, old_text) && !json_reader(old_text).read_array(old)) {
    error(NILF, _("%s: not a compilation database; writing it anew"), path);
    // Elements read before the error are dropped too, so the new file holds this run's entries
    // alone.
    old.clear();
  }
  // Marks the entries already written in place of an old element, which keeps the file's order
  // stable. Further old elements with the same key are left out, and the unmarked entries are
  // appended at the end.
  std::vector<bool> used(entries.size(), false);
  std::string text = "[";
  auto add = [&text](const std::string &element) {
    text += text.size() > 1 ? ",\n  " : "\n  ";
    text += element;
  };
  for (const json_reader::element &e : old) {
    size_t k = 0;
    while (k < entries.size() && !(entries[k].file == e.file && entries[k].directory == e.directory)) ++k;
    if (k < entries.size()) {
      if (!used[k]) add(entry_text(entries[k]));
      used[k] = true;
    } else {
      // Entries of other directories or sub-makes are copied as they stood, including keys this
      // code does not know.
      add(std::string(e.text));
    }
  }
  for (size_t k = 0; k < entries.size(); ++k)
    if (!used[k]) add(entry_text(entries[k]));
  text += text.size() > 1 ? "\n]\n" : "]\n";
  // If the replacement fails, the entries are kept.
  if (replace_file(path, text)) entries.clear();
}
