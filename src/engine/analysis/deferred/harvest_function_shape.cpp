// A file function harvested as its store id or as a structural signature.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/queries/return_types.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;
using core::ValueType;

namespace {

// One type per return position; a function that may end without `return` may give nil.
std::vector<ValueType> unharvested_returns(const AnalysisData& analysis, const model::Function& fn) {
  // Annotated returns go back as written and skip the nil step below, so an annotated function
  // that may fall off its end gets no extra nil.
  if (!fn.return_annotations.empty()) return fn.return_annotations;
  std::vector<ValueType> out;
  // A position without a known type becomes `any`. If no position comes back at all, the result is
  // an empty list, even when `implicit_nil_return` is set.
  for (std::optional<ValueType>& slot : queries::return_types_by_index(analysis, fn.rets)) {
    ValueType t = slot ? std::move(*slot) : ValueType::any();
    // `any` counts as already covering nil, and so does a union with a nil member. With an
    // implicit nil return, `number` becomes `number|nil`, while `any` and `string|nil` stay as
    // they are.
    const bool has_nil = t.is(TypeKind::Nil) || t.is(TypeKind::Any) ||
                         (t.is(TypeKind::Union) && std::any_of(t.members().begin(), t.members().end(),
                                                               [](const ValueType& m) { return m.is(TypeKind::Nil); }));
    if (fn.implicit_nil_return && !has_nil) t = ValueType::union_of({std::move(t), ValueType::nil()});
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace

// Finds the store's id for a function by its place in the source: among the ids the store lists
// for `path`, the one whose recorded start equals the definition's start. Gives nothing for a
// missing path, an unlisted file or no match.
std::optional<core::FunctionIndex> map_function_to_store(const AnalysisData& analysis,
                                                         const model::PreResolvedGlobals& index,
                                                         std::optional<std::string_view> path,
                                                         core::FunctionIndex function) {
  const model::Function& fn = analysis.function(function);
  // A function the analysis made up has no place in the source to match.
  if (fn.def_node.start == 0 && !fn.def_node.node_id) return std::nullopt;
  if (!path) return std::nullopt;
  const auto it = index.file_function_ids.find(*path);
  if (it == index.file_function_ids.end()) return std::nullopt;
  // A candidate without a recorded location is passed over, and the first one with the same start
  // wins.
  for (const core::FunctionIndex candidate : it->second) {
    const core::ExternalLocation* location = index.function_locations.get(candidate);
    if (location && location->start == fn.def_node.start) return candidate;
  }
  return std::nullopt;
}

// Builds the structural form of a function, with parameter and return types harvested one level
// deeper than `depth`. `ctx` is shared with the caller, so budget spent here stays spent.
std::optional<core::FunctionShape> build_function_shape(core::FunctionIndex function, const AnalysisData& analysis,
                                                        const model::PreResolvedGlobals& index, std::uint64_t depth,
                                                        const AnalysisData* display, HarvestContext& ctx) {
  const model::Function& fn = analysis.function(function);
  std::vector<ValueType> returns = unharvested_returns(analysis, fn);
  // One unit for each return position and each parameter. Two parameters and one return cost 3:
  // with a budget of 2 the result is empty and the budget stays 2, with 5 it drops to 2 before the
  // types are harvested.
  const std::uint64_t cost = returns.size() + fn.args.size();
  if (ctx.budget < cost) return std::nullopt;
  ctx.budget -= cost;

  core::FunctionShape shape;
  shape.is_vararg = fn.is_vararg;
  shape.params.reserve(fn.args.size());
  for (std::size_t j = 0; j < fn.args.size(); ++j) {
    const model::SymbolIndex id = fn.args[j];
    const model::Symbol& symbol = analysis.symbol(id);
    core::ShapeParam param;
    param.name = symbol.name.text() ? *symbol.name.text() : "?";
    // When the annotation itself contains nil, the nil stays in the type and the parameter isn't
    // marked optional, so the shape states it in one place only.
    const bool annotated_nil = j < fn.param_annotations.size() && annotations::contains_nil(fn.param_annotations[j]);
    param.optional = j < fn.param_optional.size() && fn.param_optional[j] && !annotated_nil;
    // A name repeated in the list has one version per position it takes.
    const auto earlier = static_cast<std::size_t>(std::count(fn.args.begin(), fn.args.begin() + j, id));
    // For arguments `a, a`, position 0 reads version 0 and position 1 reads version 1. A missing
    // or unresolved version gives `any`.
    ValueType type = earlier < symbol.versions.size() && symbol.versions[earlier].resolved
                         ? *symbol.versions[earlier].resolved
                         : ValueType::any();
    // The `optional` flag now carries the nil, so it's taken out of the type before the harvest.
    if (param.optional) type = type.without_nil();
    param.ty = harvest_expr_type(type, analysis, index, depth + 1, display, ctx);
    shape.params.push_back(std::move(param));
  }
  shape.returns.reserve(returns.size());
  for (const ValueType& r : returns) shape.returns.push_back(harvest_expr_type(r, analysis, index, depth + 1, display, ctx));
  return shape;
}

}  // namespace orvane::engine::analysis::deferred
