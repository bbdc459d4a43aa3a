// The statement rules of the top-level declaration pass and what they share: the `_G.` prefix,
// the pending owner label and the value kinds of operator expressions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/local_position_tests.hpp"
#include "engine/annotations/scan_state.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Names declared by `local x` statements without values, to the offset of the first: the local
// declaration pass keeps only locals with values, yet these are file locals all the same.
using ValuelessLocals = NameMap<syntax::TextSize>;

// What the file's maps hold for one root name of a path. The pass adds to none of them and a
// root begins several statements (a table's fields, its functions), so each name is read once;
// the tests against a statement's position stay with the statement. The rewrites (an alias, a
// global copy) are read first: a root they rewrite needs nothing else.
struct RootLookups {
  const PathAliasEntry* alias = nullptr;
  const GlobalCopyEntry* copy = nullptr;
  bool facts_read = false;  // the members below
  RootNameFacts facts;
  const syntax::TextSize* valueless = nullptr;  // the name's first value-less `local`
  bool table_local = false;
  bool constructed_class = false;

  // `local_global_copy_at` at `position`.
  const std::string* global_copy_at(syntax::TextSize position) const {
    return copy && position >= copy->offset ? &copy->global : nullptr;
  }
  // `valueless_local_at` at `position`.
  bool valueless_at(syntax::TextSize position) const { return valueless && *valueless <= position; }
  LocalRoot local_root(syntax::TextSize position) const { return facts.local_root(table_local, position); }
};

// The pass's value-less locals and the lookups of the root names it has met.
class TopLevelNames {
 public:
  explicit TopLevelNames(ScanState& state);
  TopLevelNames(const TopLevelNames&) = delete;  // `last_` points into the object
  TopLevelNames& operator=(const TopLevelNames&) = delete;
  const ValuelessLocals& valueless() const { return valueless_; }
  // The lookups of `name` with at least its rewrites read. They stay put while the pass runs;
  // `name` must outlive the pass too (a view of the tree's text or of the file's maps), as the
  // first lookup of a name keys its entry by it.
  RootLookups& rewrites(std::string_view name);
  // The lookups `rewrites(name)` gave, with all of them read.
  const RootLookups& complete(RootLookups& lookups, std::string_view name) {
    if (!lookups.facts_read) read_facts(name, lookups);
    return lookups;
  }
  const RootLookups& root(std::string_view name) { return complete(rewrites(name), name); }
  // `table_local_test` of the name at `position`, for a name of any lifetime: a value is often
  // a table local whose fields were assigned just before.
  bool table_local_at(std::string_view name, syntax::TextSize position);

 private:
  using Entry = std::pair<const std::string_view, RootLookups>;
  // The entry of a name met before, or none.
  Entry* find(std::string_view name);
  void read_facts(std::string_view name, RootLookups& lookups) const;

  ScanState& state_;
  ValuelessLocals valueless_;
  std::optional<Entry> first_;  // the first root met
  NameMap<RootLookups> roots_;  // the others
  // The root asked last: a table's fields are mostly assigned one after another.
  Entry* last_ = nullptr;
};

// `function a()`, `function a.b.c()` or `function a.b:c()` at file statement `index`.
void declare_function_statement(ScanState& state, std::size_t index, TopLevelNames& names);

// `X = v` at file statement `index`; `global_prefix` when the target was written `_G.X`.
void declare_global_assignment(ScanState& state, std::size_t index, std::string name, bool global_prefix,
                               TopLevelNames& names);

// What the file's maps tell of the root name of a member assignment's target, read once for
// the statement: for a root that neither a path alias nor a copy of a global rewrites.
struct MemberRoot {
  std::string_view name;
  const RootLookups* lookups = nullptr;
  LocalRoot local = LocalRoot::None;
};
// The facts of `root` for file statement `index`; none when an alias or a global copy rewrites it.
std::optional<MemberRoot> member_root(const ScanState& state, std::size_t index, std::string_view root,
                                      TopLevelNames& names);
// `declare_member_assignment` of the statement would add nothing, as its root tells: a plain
// local, or a table local assigned no function.
bool member_assignment_turned_away(const ScanState& state, std::size_t index, const MemberRoot& root);

// `a.b = v`, `a.b.c = v` or `a["b"] = v` at file statement `index`, with the target's path
// (which the call may rewrite: the caller's list is only lent) and, when read already, the
// facts of its root.
void declare_member_assignment(ScanState& state, std::size_t index, std::vector<std::string_view>& path,
                               TopLevelNames& names, const MemberRoot* known_root = nullptr);

// A value-less local declared at or before `position`.
bool valueless_local_at(const ValuelessLocals& valueless, std::string_view name, syntax::TextSize position);

// Removes one leading `_G` from a path of two segments or more, unless the file declares a
// local `_G`; true when it was removed.
bool strip_global_table_prefix(const ScanState& state, std::vector<std::string>& path);
bool strip_global_table_prefix(const ScanState& state, std::vector<std::string_view>& path);

// The constructed-class local `root` roots the statement being handled: the records appended
// from now on get it as their owner label.
void set_pending_owner_label(ScanState& state, std::string_view root);

// The kind an operator evidently gives: `not` and comparisons Boolean, `-`, `#` and arithmetic
// Number, `..` String (without text); none for any other expression.
std::optional<FieldValueKind> operator_value_kind(const syntax::AstExpr& value);

// A statement's position: the start offset of its text; 0 for a node without tokens.
syntax::TextSize top_level_position(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::annotations
