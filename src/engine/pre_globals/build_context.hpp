// BuildContext: which members hang below which globals and which declared fields hold
// tables, read once from the scanned globals and class declarations before a build.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals {

// A table-valued field of a class-typed table global that member declarations extend, with
// the constructor entries declared for it.
struct ClassFieldEntries {
  std::string_view owner;
  std::string_view field;
  std::vector<const EntryList*> entry_lists;
};

// Texts are borrowed from the globals and declarations the context was made from.
struct BuildContext {
  std::vector<ClassFieldEntries> class_field_entries;
  // Empty when made; filled and read by the class-field table steps. A cache of the passes
  // that otherwise only read the context, hence mutable.
  mutable std::vector<std::pair<TableIndex, std::string>> class_field_tables;
  // Fields that hold, or will hold, a table that further members may extend.
  NamePairSet table_member_pairs;
  // (global, member) of every value member with an empty path assigned a table constructor.
  NamePairSet table_value_pairs;
  // Declared class fields typed exactly `table` that the declared pairs leave out.
  NamePairSet declared_table_fields;
  // (class name, field name) of the declarations' own fields, inferred members left out.
  NamePairSet declared_field_pairs;
  // (root name, path prefix) to the segment names that follow the prefix, the prefix's
  // segments joined after the root by '\0'.
  std::unordered_map<std::string, std::unordered_set<std::string_view>> member_children;

  // True when some member declaration's path continues through `segment` after `prefix`.
  bool has_child(std::string_view root, std::span<const std::string> prefix, std::string_view segment) const;
};

BuildContext build_context(const annotations::GlobalLists& globals,
                           std::span<const annotations::ClassDeclaration> declarations);

}  // namespace orvane::engine::pre_globals
