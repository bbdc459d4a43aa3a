// Class declarations: each parent must be a class or a table-like type, no class may
// reach itself through its parents, and field and alias types are lowered for their
// own problems.
#include "engine/diagnostics/undefined_doc_class.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/table_like.hpp"
#include "engine/analysis/annotation_checks.hpp"
#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/diagnostics/annotation_line_index.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"

namespace orvane::engine::diagnostics {

using annotations::AliasDeclaration;
using annotations::ClassDeclaration;
using annotations::GenericDecl;

namespace {

// Parents accepted by spelling alone, before any class or alias is looked up.
constexpr std::array<std::string_view, 4> kAllowedParents = {"table", "userdata", "any", "unknown"};
// Built-in names that are refused as parents. They are tested before the aliases, so an alias
// spelled like one of them does not make it acceptable.
constexpr std::array<std::string_view, 11> kPrimitiveParents = {"nil",    "boolean",  "bool", "number",
                                                                "integer", "string",  "function", "fun",
                                                                "true",   "false",    "thread"};

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII
           // byte can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The whole text is a floating-point number: decimal or exponent form, or inf, infinity
// or nan in any case, after an optional sign ("nan(...)" is not).
bool parses_as_float(std::string_view text) {
  std::string_view rest = text;
  // Only the copy used for the word comparison loses its sign here, so "-inf" is compared as "inf"
  // while `text` keeps its minus for the numeric parse.
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity") || equals_ignoring_case(rest, "nan"))
    return true;
  // from_chars reads a leading minus but not a leading plus, so "+1.5" has to become "1.5" first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars also reads "nan(...)", which is no number here.
  if (text.empty() || text.find('(') != std::string_view::npos) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test demands that everything was read: "12abc" parses as 12 but stops at the "a", so
  // it is not a number.
  return error == std::errc() && end == text.data() + text.size();
}

// Decides between the two messages for a parent that was not found: text that can never be a class
// name, or a name that is merely undefined. The bar is searched for anywhere, so an unknown
// "Foo<A|B>" counts as non-class text too.
bool is_non_class_text(std::string_view parent) {
  if (listed(kPrimitiveParents, parent)) return true;
  if (!parent.empty() && (parent.front() == '"' || parent.front() == '\'')) return true;
  if (parent.find('|') != std::string_view::npos) return true;
  if (parent.size() > 3 && parent.starts_with("fun(")) return true;
  return parses_as_float(parent);
}

// Cuts type arguments at the first opening bracket, so "Map<string, List<number>>" gives "Map".
// The result is a view into `parent` and must not outlive it.
std::string_view base_name(std::string_view parent) {
  if (!parent.ends_with('>')) return parent;
  const std::size_t open = parent.find('<');
  return open == std::string_view::npos ? parent.substr(0, parent.size() - 1) : parent.substr(0, open);
}

// Judges one parent at a time and writes straight to the caller's list. It holds references only,
// so the analysis, the tree and the list must outlive it.
class ParentCheck {
 public:
  ParentCheck(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out)
      : file_(file), tree_(tree), out_(out) {}

  void check(const ClassDeclaration& k, const std::string& parent) const {
    if (listed(kAllowedParents, parent)) return;
    const std::string_view base = base_name(parent);
    // The base name is tried before the text is judged, so "table<string, number|string>" passes
    // as "table" although it contains a bar.
    if (listed(kAllowedParents, base) || file_.classes.get(base)) return;
    if (is_non_class_text(parent)) {
      report(k, parent, codes::INVALID_CLASS_PARENT, "cannot inherit from non-class type '" + parent + "'");
      return;
    }
    // This differs from the lookup above only for a parent ending in ">", where the base name and
    // the whole text are not the same.
    if (file_.classes.get(parent)) return;
    if (const core::ValueType* aliased = file_.aliases.get(parent)) {
      // An alias is acceptable when what it stands for is table-like; otherwise the message also
      // shows the resolved type, since the alias name alone would not explain the refusal.
      if (core::is_table_like(*aliased)) return;
      report(k, parent, codes::INVALID_CLASS_PARENT,
             "cannot inherit from non-class type '" + parent + "' (resolves to `" +
                 analysis::queries::type_to_text(file_, *aliased, 0) + "`)");
      return;
    }
    if (names_further_type(parent)) return;
    report(k, parent, codes::UNDEFINED_DOC_CLASS, "undefined class '" + parent + "'");
  }

 private:
  // The type names beyond classes and aliases: generic and tuple-form aliases, event types.
  bool names_further_type(const std::string& name) const {
    if (file_.parameterized_aliases.contains(name) || file_.tuple_form_aliases.contains(name)) return true;
    // The store is consulted only when the file has shared state; a file without it knows just its
    // own aliases.
    if (!file_.shared) return false;
    const analysis::PreResolvedGlobals& store = file_.store();
    return store.parameterized_aliases.contains(name) || store.tuple_form_aliases.contains(name) ||
           analysis::event_type_names(store).contains(name);
  }

  void report(const ClassDeclaration& k, const std::string& parent, const DiagnosticCode& code,
              std::string message) const {
    if (!class_lines_) class_lines_.emplace(tree_);
    const std::optional<syntax::TextRange> range = class_lines_->class_line(k.name, parent);
    // When the index finds no line for this class and parent there is no place to point at, and
    // the finding is dropped.
    if (range) push_diagnostic(code, out_, std::move(message), range->start, range->end);
  }

  const analysis::FileAnalysis& file_;
  const syntax::SyntaxTree& tree_;
  std::vector<Diagnostic>& out_;
  // Built at the first finding: a file of many classes with a bad parent each is read once.
  mutable std::optional<AnnotationLineIndex> class_lines_;
};

// The parents the cycle walk follows from a name: the first class declaration of the file
// with that name, else the parents of the class table of that name.
class ParentLookup {
 public:
  ParentLookup(const analysis::FileAnalysis& file, const std::vector<ClassDeclaration>& classes) : file_(file) {
    // try_emplace keeps the first declaration of a repeated name. The map stores pointers to the
    // parent lists, so `classes` must stay alive and unchanged while the lookup is in use.
    for (const ClassDeclaration& c : classes) declared_.try_emplace(c.name, &c.parents);
  }

  std::vector<std::string> parents_of(const std::string& name) const {
    if (const auto it = declared_.find(name); it != declared_.end()) return *it->second;
    std::vector<std::string> out;
    if (const analysis::TableIndex* table = file_.classes.get(name)) {
      // Parent tables without a name are left out, because the walk identifies classes by name
      // alone.
      for (const analysis::TableIndex parent : file_.table(*table).parents)
        if (const std::optional<std::string>& parent_name = file_.table(parent).name) out.push_back(*parent_name);
    }
    return out;
  }

 private:
  const analysis::FileAnalysis& file_;
  std::unordered_map<std::string, const std::vector<std::string>*> declared_;
};

// The names that can reach themselves through parents (strongly connected components of
// more than one name, and names that are their own parent), found without recursion in
// time linear in the names and parent links.
std::unordered_set<std::string> names_on_cycles(const ParentLookup& lookup,
                                                const std::vector<ClassDeclaration>& classes) {
  // `index` is the order in which a name was first entered; `low` is the smallest index known to
  // be reachable from it within the open component.
  struct Mark {
    std::size_t index;
    std::size_t low;
  };
  // One suspended visit: `next` is the position of the parent to look at when the visit resumes.
  // These frames stand in for call frames, so a long inheritance chain does not deepen the call
  // stack.
  struct Frame {
    std::string name;
    std::vector<std::string> parents;
    std::size_t next = 0;
  };
  std::unordered_map<std::string, Mark> marks;
  std::vector<std::string> component;
  std::unordered_set<std::string> in_component;
  std::unordered_set<std::string> out;
  std::vector<Frame> frames;
  // Numbers a name and opens its visit. The push can reallocate `frames`, so a reference to a
  // frame taken before this call must not be used after it.
  const auto enter = [&](std::string name) {
    marks.emplace(name, Mark{marks.size(), marks.size()});
    component.push_back(name);
    in_component.insert(name);
    std::vector<std::string> parents = lookup.parents_of(name);
    frames.push_back(Frame{std::move(name), std::move(parents)});
  };
  for (const ClassDeclaration& root : classes) {
    if (marks.contains(root.name)) continue;
    enter(root.name);
    while (!frames.empty()) {
      Frame& top = frames.back();
      if (top.next < top.parents.size()) {
        std::string parent = top.parents[top.next++];
        // A name that is its own parent forms a component of one, which the size test below does
        // not count as a cycle, so it is recorded here.
        if (parent == top.name) out.insert(parent);
        const auto seen = marks.find(parent);
        if (seen == marks.end()) {
          enter(std::move(parent));
        } else if (in_component.contains(parent)) {
          Mark& mark = marks.at(top.name);
          mark.low = std::min(mark.low, seen->second.index);
        }
        continue;
      }
      // The name is moved out first because pop_back destroys the frame that `top` refers to.
      const std::string name = std::move(top.name);
      frames.pop_back();
      const Mark mark = marks.at(name);
      if (!frames.empty()) {
        Mark& caller = marks.at(frames.back().name);
        // What the finished name could reach, its child can reach as well, so the low value is
        // handed down to the frame that entered it.
        caller.low = std::min(caller.low, mark.low);
      }
      // A lower value means the name belongs to a component rooted earlier, so it stays on the
      // stack. With A and B as each other's parent, A gets index 0 and B index 1; B sees A and
      // drops to 0, so it waits, and A then closes the component {A, B}, both cyclic.
      if (mark.low != mark.index) continue;
      // `name` roots a component: everything above it on the component stack.
      const auto first = std::find(component.rbegin(), component.rend(), name).base() - 1;
      const bool cyclic = component.end() - first > 1;
      for (auto it = first; it != component.end(); ++it) {
        in_component.erase(*it);
        if (cyclic) out.insert(*it);
      }
      component.erase(first, component.end());
    }
  }
  return out;
}

// Each class that can reach itself walks its ancestors for the reported chain; the others
// (every class of a long acyclic hierarchy) cost nothing more than the component search.
void check_cycles(const analysis::FileAnalysis& file, const std::vector<ClassDeclaration>& classes,
                  std::vector<Diagnostic>& out) {
  const ParentLookup lookup(file, classes);
  const std::unordered_set<std::string> cyclic = names_on_cycles(lookup, classes);
  std::unordered_set<std::string> declared;
  std::unordered_set<std::string> cycle_names;
  // The insert comes first in the condition so that each name is recorded even when its
  // declaration is then skipped.
  for (const ClassDeclaration& k : classes) {
    // A later declaration of a name walks from its own parents, which the search did not follow.
    if (declared.insert(k.name).second && !cyclic.contains(k.name)) continue;
    std::vector<std::string> visited{k.name};
    std::unordered_set<std::string> seen{k.name};
    // Taken from this declaration rather than from the lookup, which knows only the first one of a
    // repeated name. The list is used as a stack, so the last parent is walked first.
    std::vector<std::string> stack = k.parents;
    while (!stack.empty()) {
      const std::string name = std::move(stack.back());
      stack.pop_back();
      if (name == k.name) {
        // A name is reported at most once, however many of its declarations lead back to it.
        if (cycle_names.insert(name).second && k.class_line) {
          std::string chain;
          for (std::size_t i = 1; i < visited.size(); ++i) chain += (i > 1 ? " -> " : "") + visited[i];
          push_diagnostic(codes::CIRCLE_DOC_CLASS, out, "circular inheritance: " + k.name + " -> " + chain,
                          k.class_line->start, k.class_line->end);
        }
        break;
      }
      // An ancestor reached by two routes is expanded once. This also ends the walk when it runs
      // into a cycle that does not contain the starting class.
      if (!seen.insert(name).second) continue;
      for (std::string& parent : lookup.parents_of(name)) stack.push_back(std::move(parent));
      visited.push_back(name);
    }
  }
}

}  // namespace

void UndefinedDocClass::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                   std::vector<Diagnostic>& out) const {
  // `index` below refers to what this handle points to, so the handle has to stay in scope for the
  // whole method.
  const auto declarations = file_annotation_declarations(tree);
  const annotations::FileAnnotationIndex& index = *declarations;
  const ParentCheck parents(file, tree, out);
  for (const ClassDeclaration& k : index.classes)
    for (const std::string& parent : k.parents) parents.check(k, parent);
  check_cycles(file, index.classes, out);

  for (const ClassDeclaration& k : index.classes) {
    std::vector<GenericDecl> generics;
    // Names and constraints are paired by position; a name beyond the end of the constraint list
    // simply has none. The generics are passed along with each field type so that it is checked
    // with the class's own parameters in view.
    for (std::size_t i = 0; i < k.generic_names.size(); ++i)
      generics.push_back(GenericDecl{k.generic_names[i],
                                     i < k.generic_constraints.size() ? k.generic_constraints[i] : std::nullopt});
    for (const annotations::GenericDoc& further : k.generics) generics.push_back(GenericDecl{further.name, std::nullopt});
    for (const annotations::FieldDoc& field : k.members) {
      const auto range = k.member_ranges.find(field.name);
      // A field without a recorded range is skipped, since its problems could not be placed.
      if (range == k.member_ranges.end()) continue;
      analysis::report_annotation_problems(file, field.typ, generics, range->second.start, range->second.end, out);
    }
  }
  for (const AliasDeclaration& alias : index.aliases) {
    if (!alias.alias_line) continue;
    std::vector<GenericDecl> generics;
    for (const std::string& name : alias.generic_names) generics.push_back(GenericDecl{name, std::nullopt});
    const syntax::TextRange range = *alias.alias_line;
    analysis::report_annotation_problems(file, alias.typ, generics, range.start, range.end, out);
    // Constraints are stored as text and must be parsed before they are checked. Their problems
    // are placed on the alias line, like those of the aliased type itself.
    for (const std::optional<std::string>& constraint : alias.generic_constraints)
      if (constraint)
        analysis::report_annotation_problems(file, annotations::parse_annotation_type(*constraint), generics,
                                             range.start, range.end, out);
  }
}

// The rule is built on the first call and shared by later ones; the returned reference stays valid
// until static objects are destroyed at program exit.
const DiagnosticRule& rule_undefined_doc_class() {
  static const UndefinedDocClass rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
