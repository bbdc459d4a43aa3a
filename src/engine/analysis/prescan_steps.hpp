// Internal to the annotation prescan: what its steps share while it runs, and the steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/declarations.hpp"

namespace orvane::engine::analysis::detail {

// The declarations of every class of one name, in file order, and the names their field tags declare.
struct NameGroup {
  std::vector<std::size_t> positions;
  StringSet field_names;
};

struct PrescanState {
  annotations::FileAnnotationIndex scan;
  // The i-th class declaration's table.
  std::vector<TableIndex> class_tables;
  // Aliases whose registered type is a function, to the type as written.
  StringMap<annotations::AnnotationType> fun_alias_types;
  StringMap<NameGroup> groups;
  // (taker, source) positions of declarations without fields that took another's; the taker also
  // gets the source's parents, which are linked only at the end of the pass.
  std::vector<std::pair<std::size_t, std::size_t>> adopted;

  const annotations::ClassDeclaration& declaration(std::size_t i) const;
  TableIndex table_of(std::size_t i) const;
  const NameGroup& group_of(const std::string& name) const;
};

// Appends each item of `more` that `list` lacks, in order; true when one was appended.
template <class T>
bool append_missing(std::vector<T>& list, const std::vector<T>& more) {
  bool appended = false;
  for (const T& item : more) {
    if (std::find(list.begin(), list.end(), item) != list.end()) continue;
    list.push_back(item);
    appended = true;
  }
  return appended;
}

// Aliases in dependency order, then the function-type aliases.
void register_aliases(AnalysisContext& ctx, PrescanState& state);
// Field types of every class, index signatures among them.
void lower_declared_fields(AnalysisContext& ctx, PrescanState& state);
// Same-name declarations share typed fields; a table without declared fields takes another's.
void merge_same_name_declarations(AnalysisContext& ctx, PrescanState& state);
// The first overload signature of a class becomes its table's call-signature function.
void attach_call_signatures(AnalysisContext& ctx, const PrescanState& state);
// Fields and parents of the store's class of the same name, then its typed declared fields.
void import_store_fields(AnalysisContext& ctx, const PrescanState& state);
// Key and value types from `table<K, V>` and generic class parents.
void derive_index_types(AnalysisContext& ctx, const PrescanState& state);

struct InheritanceRun {
  std::uint64_t sweeps = 0;
  // Entries added to the tables (fields, visibilities, names, paths, index type pairs).
  std::uint64_t copies = 0;
};
// Fields, visibilities, names, paths and index types flow from parents until a sweep changes nothing.
InheritanceRun inherit_until_stable(AnalysisContext& ctx, const PrescanState& state);

// The whole pass; what the inheritance sweeps did is handed back for measuring.
InheritanceRun run_annotation_prescan(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::detail
