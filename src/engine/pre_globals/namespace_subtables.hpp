// Per-root copies of the tables that add-on namespace fields hold: a copy keeps the sub-fields
// its root declares (or that no root declares) and drops those only other roots declare.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// Whether `file` starts with the components of `root` (a file lies under its own folder).
bool path_lies_under(std::string_view file, std::string_view root);

// Member paths of the add-on namespace (ns.a.b.c = 1 is a, b, c). A path is declared in the set
// when some path of the set begins with all of its segments; segments compare exactly.
class MemberPathSet {
 public:
  void insert(std::span<const std::string> path);
  // The path `owner` followed by `member`.
  void insert(std::span<const std::string> owner, std::string_view member);
  bool declares(std::span<const std::string> path) const;
  bool empty() const noexcept { return prefixes_.empty(); }

  // A path as one key: segments appended one by one; declared when the key is.
  static void append_segment(std::string& key, std::string_view segment);
  bool declares_key(std::string_view key) const { return prefixes_.contains(key); }

 private:
  // Every non-empty prefix of every inserted path, each as one key.
  model::StringSet prefixes_;
};

// Source table id to the id of its copy for one add-on root.
using TableSubstitution = model::IdMap<TableIndex, TableIndex>;

// Whether expression `expr`, whose value has writer records, holds the class table `table` that
// `classes` registers under the table's own name; such values stay shared between roots.
bool is_registered_class_value(const model::PreResolvedGlobals& store, ExprId expr, TableIndex table);

// Points `field` at table `copy` through a new constant, carrying over the old value's writer
// records and those writer files that lie under `root`; a table-with-id type follows the copy.
void retarget_field_table(model::PreResolvedGlobals& store, model::FieldInfo& field, TableIndex copy,
                          std::string_view root);

// A copy of table `source` for `root`, whose field sits at member path `prefix`; nested table
// values are copied the same way down to depth 8. Nested copies are appended first; every copy
// is recorded in `substitution`. Returns the copy's id.
TableIndex copy_namespace_subtable(model::PreResolvedGlobals& store, TableIndex source,
                                   std::span<const std::string> prefix, std::string_view root,
                                   const MemberPathSet& root_paths, const MemberPathSet& all_paths, std::size_t depth,
                                   TableSubstitution& substitution);

}  // namespace orvane::engine::pre_globals
