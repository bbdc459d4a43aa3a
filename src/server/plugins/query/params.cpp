// Parameter descriptions and their comparisons.
#include "server/plugins/query/params.hpp"

#include "engine/annotations/type_queries.hpp"

namespace orvane::server::plugins::query {

using model::Expr;

// Describes a function's parameter from several lists that run parallel to its arguments, and
// collects the equality tests made on a variable. Both work on symbol positions: the description
// hands out the parameter's symbol, which can then be passed to the comparison query. The
// comparisons come from the snapshot's index, and their literals are read by the same code that
// serves call arguments.
std::optional<ParamDescription> describe_param(const PluginSnapshot& snapshot, std::uint64_t function,
                                               std::uint64_t position) {
  const model::Function* found = snapshot.function_at(function);
  if (!found || position >= found->args.size()) return std::nullopt;
  const std::uint64_t symbol = found->args[position].value();
  const std::string* name = snapshot.symbol_name(symbol);
  if (!name) return std::nullopt;
  ParamDescription param{std::nullopt, *name, symbol, position, false};
  // The flag list may be shorter than the argument list; a position past its end counts as not
  // flagged.
  const bool flagged = position < found->param_optional.size() && found->param_optional[position];
  if (position < found->param_annotations.size()) {
    const auto& declared = found->param_annotations[position];
    // The IR leaves an empty plain name in every position that declares no type.
    if (!declared.is_simple("") && *name != "self") param.type_name = declared.to_text();
    // Either source is enough to make the parameter nilable. This also runs for `self`, whose type
    // text is withheld above.
    param.nilable = flagged || engine::annotations::contains_nil(declared);
  } else {
    param.nilable = flagged;
  }
  return param;
}

// The index has already picked out the `==` and `~=` sites, so the loop only finds the opposite
// side. For `v == 5` that is the right side, for `nil ~= v` the left. `v == v` takes the first
// branch and has no literal.
std::vector<ParamComparison> param_comparisons(const PluginSnapshot& snapshot, std::uint64_t symbol) {
  std::vector<ParamComparison> found;
  const auto& comparisons = snapshot.comparisons();
  for (const std::uint64_t k : positions_under(snapshot.index().comparisons_by_symbol, symbol)) {
    const analysis::BinaryOpSite& site = comparisons[k];
    const Expr* expr = snapshot.expr_at(site.expr.value());
    const auto* binary = expr ? expr->as<Expr::Binary>() : nullptr;
    if (!binary) continue;
    std::uint64_t other = 0;
    if (referenced_symbol(snapshot, binary->lhs.value()) == symbol)
      other = binary->rhs.value();
    else if (referenced_symbol(snapshot, binary->rhs.value()) == symbol)
      other = binary->lhs.value();
    else
      continue;
    // A comparison whose other side has no readable literal is still listed, with the literal
    // empty.
    found.push_back(ParamComparison{literal_value(snapshot, other), model::TextRange{site.start, site.end}});
  }
  return found;
}

}  // namespace orvane::server::plugins::query
