// Parameter annotations: a parameter version without a type takes its `---@param`
// type once; one typed as a copy of a class table moves to the class map's table.
#include <algorithm>

#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/resolve/iteration_steps.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using annotations::AnnotationType;
using core::ValueType;

// The class table the file knows under the class name of a metatable-free table,
// when that is another table.
std::optional<TableIndex> class_table_elsewhere(const AnalysisContext& ctx, const ValueType& type) {
  const std::optional<TableIndex> table = type.is(core::TypeKind::Table) ? type.table_index() : std::nullopt;
  if (!table) return std::nullopt;
  const TableInfo& info = ctx.table(*table);
  if (info.extends || !info.name) return std::nullopt;
  const TableIndex* known = ctx.classes.get(*info.name);
  if (!known || *known == *table) return std::nullopt;
  return *known;
}

// The annotation's type on the version; the type arguments it names as the version's
// alternative types. Nothing is written for a shared symbol.
bool apply_annotation(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                      const AnnotationType& annotation) {
  const AnalysisServices& services = *ctx.services;
  std::optional<ValueType> type = services.resolve_annotation_type(ctx, annotation, {});
  if (!type) return false;
  if (!symbol.is_global()) ctx.symbol_mut(symbol).versions[version].resolved = std::move(*type);
  if (std::optional<std::vector<AnnotationType>> arguments =
          generic_type_arguments(ctx, annotation, ctx.prefer_stub_types)) {
    std::vector<ValueType> types;
    for (const AnnotationType& argument : *arguments)
      if (std::optional<ValueType> t = services.resolve_annotation_type(ctx, argument, {}))
        types.push_back(std::move(*t));
    if (!types.empty() && !symbol.is_global()) ctx.symbol_mut(symbol).versions[version].alt_types = std::move(types);
  }
  return true;
}

}  // namespace

bool apply_param_annotations(AnalysisContext& ctx, std::uint64_t function_count) {
  bool changed = false;
  for (std::uint64_t f = 0; f < function_count; ++f) {
    const FunctionIndex function(f);
    const std::vector<AnnotationType> annotations = ctx.function(function).param_annotations;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
      const std::vector<SymbolIndex>& args = ctx.function(function).args;
      if (i >= args.size()) continue;
      const SymbolIndex symbol = args[i];
      // A name listed twice binds its versions in order.
      const auto version = static_cast<std::uint64_t>(std::count(args.begin(), args.begin() + static_cast<long>(i), symbol));
      if (version >= ctx.symbol(symbol).versions.size()) continue;
      if (const std::optional<ValueType>& resolved = ctx.symbol(symbol).versions[version].resolved) {
        if (const std::optional<TableIndex> target = class_table_elsewhere(ctx, *resolved)) {
          if (!symbol.is_global()) ctx.symbol_mut(symbol).versions[version].resolved = ValueType::table(*target);
          changed = true;
        }
        continue;
      }
      if (annotations[i].is_simple("")) continue;
      if (apply_annotation(ctx, symbol, version, annotations[i])) changed = true;
    }
  }
  return changed;
}

}  // namespace orvane::engine::analysis::resolve
