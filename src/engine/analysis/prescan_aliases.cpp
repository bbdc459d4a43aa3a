// Alias registration of the annotation prescan: each alias lands in one of four forms.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/prescan_steps.hpp"
#include "engine/annotations/alias_order.hpp"
#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/type_queries.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::detail {

namespace ann = annotations;

namespace {

// The result stays aligned with the alias's parameters: an unconstrained one still takes an empty
// slot. Constraints {none, "string"} give {none, {"string", its parsed type}}, so entry 1 still
// belongs to parameter 1.
AliasConstraints constraints_of(const ann::AliasDeclaration& alias) {
  AliasConstraints out;
  out.reserve(alias.generic_constraints.size());
  for (const std::optional<std::string>& text : alias.generic_constraints) {
    if (text) {
      out.emplace_back(AliasConstraint{*text, ann::parse_annotation_type(*text)});
    } else {
      out.emplace_back(std::nullopt);
    }
  }
  return out;
}

// The first form that fits wins, so a generic alias is filed as parameterized even when its type
// is a tuple form. If the type fits no form and cannot be lowered, only its location is recorded.
void register_alias(AnalysisContext& ctx, const ann::AliasDeclaration& alias) {
  std::optional<std::vector<std::string>> prior_literals;
  // The literals are copied out before the removal because the pointer refers to the map's own
  // entry. An alias that now takes another form is left with no literals, while
  // register_alias_type can still see the earlier ones.
  if (const std::vector<std::string>* literals = ctx.alias_string_literals.get(alias.name)) prior_literals = *literals;
  ctx.alias_string_literals.remove(alias.name);

  if (!alias.generic_names.empty()) {
    ctx.parameterized_aliases.insert_or_assign(alias.name, ParameterizedAlias{alias.generic_names, alias.typ});
    const bool constrained = std::any_of(alias.generic_constraints.begin(), alias.generic_constraints.end(),
                                         [](const std::optional<std::string>& c) { return c.has_value(); });
    if (constrained) ctx.alias_generic_constraints.insert_or_assign(alias.name, constraints_of(alias));
  } else if (ann::is_tuple_form(alias.typ)) {
    ctx.tuple_form_aliases.insert_or_assign(alias.name, alias.typ);
  } else if (std::optional<core::ValueType> lowered = lower_with_declared_shape(ctx, alias.typ, {}, true)) {
    if (lowered->kind() == core::TypeKind::Function) ctx.alias_fun_types.insert_or_assign(alias.name, alias.typ);
    // The earlier type is held by value, since the insert below replaces the entry it was read
    // from.
    std::optional<core::ValueType> existing;
    if (const core::ValueType* current = ctx.aliases.get(alias.name)) existing = *current;
    ann::AliasRegistration registered = ann::register_alias_type(alias, *lowered, existing, prior_literals);
    if (!registered.values.empty()) ctx.alias_string_literals.insert(alias.name, std::move(registered.values));
    ctx.aliases.insert(alias.name, std::move(registered.typ));
  }
  if (alias.alias_line) ctx.alias_locations.insert_or_assign(alias.name, *alias.alias_line);
}

}  // namespace

void register_aliases(AnalysisContext& ctx, PrescanState& state) {
  const std::vector<ann::AliasDeclaration>& aliases = state.scan.aliases;
  for (std::size_t position : ann::index_generic_names(aliases)) {
    register_alias(ctx, platform::checked_at(aliases, position, "alias declaration"));
  }
  // This runs after all registrations because it tests the final type under each name. When a name
  // is declared twice, both declarations are tested against that one type, and the text of the
  // later one in file order stays.
  for (const ann::AliasDeclaration& alias : aliases) {
    const core::ValueType* registered = ctx.aliases.get(alias.name);
    if (registered && registered->kind() == core::TypeKind::Function) {
      state.fun_alias_types.insert_or_assign(alias.name, alias.typ);
    }
  }
}

}  // namespace orvane::engine::analysis::detail
