// Per-file counts for the check summary, and the name-offset index merge.
#include "engine/analysis/result_stats.hpp"

#include <algorithm>

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Tallies a file's functions, classes and symbols in one read-only pass over the analysis, and
// separately completes its name-offset index, which does change the data.
bool has_parameter_annotation(const Function& f) {
  // Unannotated positions hold an empty Simple.
  return std::any_of(f.param_annotations.begin(), f.param_annotations.end(),
                     [](const annotations::AnnotationType& a) { return !a.is_simple(""); });
}

// Only the newest version of a symbol counts. A union of Any and Nil is unresolved, a union of Any
// and a string is resolved, and so is a plain Nil.
bool is_resolved(const Symbol& s) {
  if (s.versions.empty() || !s.versions.back().resolved) return false;
  const ValueType& t = *s.versions.back().resolved;
  if (t.is(TypeKind::Any)) return false;
  if (!t.is(TypeKind::Union)) return true;
  return !std::all_of(t.members().begin(), t.members().end(),
                      [](const ValueType& m) { return m.is(TypeKind::Any) || m.is(TypeKind::Nil); });
}

}  // namespace

FileStats count_functions_with_docs(const AnalysisData& data) {
  FileStats stats;
  stats.functions = data.functions.size();
  // Filled from all functions before the symbol loop runs, because that loop leaves argument and
  // return symbols out of both symbol counts.
  IdSet<SymbolIndex> parameters;
  for (const Function& f : data.functions) {
    if (has_parameter_annotation(f) || !f.return_annotations.empty()) ++stats.annotated_functions;
    parameters.insert(f.args.begin(), f.args.end());
    parameters.insert(f.rets.begin(), f.rets.end());
  }
  const auto& overlay = data.classes.overlay();
  for (const auto& [name, table] : overlay) {
    // A null or global overlay entry adds nothing here, yet its name still hides a store class of
    // the same name in the loop below.
    if (table && !table->is_global()) ++stats.classes;
  }
  if (const StoreRef& store = data.classes.store()) {
    for (const auto& [name, table] : store->classes) {
      if (!table.is_global() && !overlay.contains(name)) ++stats.classes;
    }
  }
  for (std::size_t i = 0; i < data.symbols.size(); ++i) {
    if (parameters.contains(SymbolIndex(i))) continue;
    ++stats.symbols_counted;
    if (is_resolved(data.symbols[i])) ++stats.symbols_resolved;
  }
  return stats;
}

void merge_offset_index(AnalysisData& data) {
  data.name_offset_versions.for_each(
      [&](TextSize offset, std::uint64_t version) { data.name_versions.assign_if_absent(offset, version); });
  data.name_versions.seal();
}

}  // namespace orvane::engine::analysis
