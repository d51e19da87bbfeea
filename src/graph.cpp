// The dependency graph of --graph: the goals and everything below them,
// after the implicit search, as a graphviz digraph or as JSON.
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "commands.h"
#include "dep.h"
#include "filedef.h"
#include "trace.h"

// Walks the dependency graph depth first from the goals, then renders it as one string and writes
// that to stdout. print_graph fills a graph_walk, and the dot and JSON renderers read its nodes
// and edges. The format is the last entry of graph_formats, so that list must exist and hold an
// entry before check_graph_format or print_graph runs.
stringlist *graph_formats = nullptr;

namespace {

struct edge {
  const file *from;
  const file *to;
  bool order_only;
  // order_only takes part, so a normal and an order-only edge between the same two files both
  // stay.
  bool operator<(const edge &o) const {
    return std::tie(from, to, order_only) < std::tie(o.from, o.to, o.order_only);
  }
};

// The sets only reject repeats; output follows the vectors, so it does not depend on pointer
// values.
class graph_walk {
 public:
  std::vector<file *> nodes;  // in the order first reached
  std::vector<edge> edges;

  // Visits F and what it depends on, finding recipes (and .EXTRA_PREREQS)
  // as an update would.
  void visit(file *head, unsigned int depth) {
    // Marking the file before descending ends cycles: with a -> b -> a, the second visit of a
    // returns here, but the edge b -> a is already recorded.
    if (!seen_.insert(head).second) return;
    nodes.push_back(head);
    // Edges of every double-colon entry start at the head, which keeps the chain one node.
    for (file *e = head; e != nullptr; e = e->prev) {
      find_recipe(e, depth, N_("Using default recipe for `%s'.\n"));
      for (dep *d = e->deps; d != nullptr; d = d->next) {
        file *to = resolve(d->file);
        edge ed{head, to, d->ignore_mtime != 0};
        if (edge_set_.insert(ed).second) edges.push_back(ed);
        visit(to, depth + 1);
      }
      if (e->double_colon == nullptr) break;
    }
  }

  // The record standing for F once directory search has found it; the
  // head of its double-colon chain.
  static file *resolve(file *f) {
    // Called for its effect on the record, not its result; it has to precede the rename check.
    file_mtime(f);
    check_renamed(f);
    return f->double_colon != nullptr ? f->double_colon : f;
  }

 private:
  std::unordered_set<const file *> seen_;
  std::set<edge> edge_set_;
};

// Graphviz quoting is JSON's for the characters names can hold.
std::string quoted(const char *s) {
  std::string out;
  append_json_string(out, s);
  return out;
}

std::string dot_text(const graph_walk &g) {
  std::string s = "digraph make {\n  node [shape=box];\n";
  for (const file *f : g.nodes) {
    std::vector<std::string> attrs;
    // Phony wins over the ellipse, which marks a file with no recipe that is not a target.
    if (f->phony) attrs.push_back("shape=octagon");
    else if (f->cmds == nullptr && !f->is_target) attrs.push_back("shape=ellipse");
    if (f->intermediate) attrs.push_back("style=dashed");
    if (is_missing(f) && !f->phony) attrs.push_back("color=red");
    if (std::string r = recipe_position(f); !r.empty()) attrs.push_back("tooltip=" + quoted(r.c_str()));
    s += "  " + quoted(f->name);
    // The first attribute opens the bracket and later ones follow a comma, as in [shape=box,
    // color=red]; with none, no bracket is written.
    for (size_t k = 0; k < attrs.size(); ++k) s += (k == 0 ? " [" : ", ") + attrs[k];
    s += attrs.empty() ? ";\n" : "];\n";
  }
  for (const edge &e : g.edges)
    s += "  " + quoted(e.from->name) + " -> " + quoted(e.to->name) + (e.order_only ? " [style=dashed];\n" : ";\n");
  return s + "}\n";
}

const char *json_bool(bool b) { return b ? "true" : "false"; }

std::string json_text(const graph_walk &g, const dep *goals) {
  std::string s = "{\n  \"goals\": [";
  for (const dep *d = goals; d != nullptr; d = d->next) {
    const file *f = d->file;
    // The walk resolved only its own copy of the goal pointer, so the rename is followed again
    // here.
    check_renamed(f);
    if (d != goals) s += ", ";
    append_json_string(s, f->name);
  }
  s += "],\n  \"nodes\": [";
  for (size_t k = 0; k < g.nodes.size(); ++k) {
    const file *f = g.nodes[k];
    s += k == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
    append_json_string(s, f->name);
    // The std::string makes the first + a concatenation, since two char pointers cannot be added.
    s += std::string(", \"phony\": ") + json_bool(f->phony) + ", \"intermediate\": " + json_bool(f->intermediate) +
         ", \"missing\": " + json_bool(is_missing(f)) + ", \"recipe\": ";
    std::string r = recipe_position(f);
    if (r.empty())
      s += "null";
    else
      append_json_string(s, r);
    s += '}';
  }
  s += "\n  ],\n  \"edges\": [";
  for (size_t k = 0; k < g.edges.size(); ++k) {
    const edge &e = g.edges[k];
    s += k == 0 ? "\n    {\"from\": " : ",\n    {\"from\": ";
    append_json_string(s, e.from->name);
    s += ", \"to\": ";
    append_json_string(s, e.to->name);
    s += std::string(", \"kind\": ") + (e.order_only ? "\"order-only\"}" : "\"normal\"}");
  }
  return s + "\n  ]\n}\n";
}

}  // namespace

void check_graph_format() {
  // Only the last format given counts: after json, then dot, this reads dot.
  const char *format = graph_formats->list[graph_formats->idx - 1];
  if (strcmp(format, "dot") != 0 && strcmp(format, "json") != 0)
    fatal(NILF, _("unknown graph format `%s' (use dot or json)"), format);
}

int print_graph(dep *goals) {
  graph_walk g;
  // Resolving first lets a goal that is also a prerequisite share one node.
  for (dep *d = goals; d != nullptr; d = d->next) g.visit(graph_walk::resolve(d->file), 0);
  bool json = strcmp(graph_formats->list[graph_formats->idx - 1], "json") == 0;
  std::string text = json ? json_text(g, goals) : dot_text(g);
  fputs(text.c_str(), stdout);
  fflush(stdout);
  return 0;
}
