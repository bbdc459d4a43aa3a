// The hard-coded guard functions of secret values, checked against the documentation.
#include "stub_gen/secret_stubs/secret_guards.hpp"

#include <algorithm>

#include "platform/log.hpp"
#include "stub_gen/shared_pieces.hpp"

namespace orvane::stub_gen {

namespace {

using GuardRowBindings = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;

// The unit binding that most guards share, then one more.
GuardRowBindings aura_unit_binding_with(std::string_view param, std::vector<std::string_view> callees) {
  // In each pair the first name is a parameter of the guard itself, which resolve_guard_binding
  // must find in the documentation. The list behind it is copied into the rule as the matching
  // callee names.
  return {{"unit", {"unit", "unitToken", "auraInstanceUnit"}}, {param, std::move(callees)}};
}

}  // namespace

// A row gives the guard's name, the predicates it answers for, its parameter bindings and, where
// needed, the value its result is compared with. build_guard_rule checks a row against the
// documentation before making a rule of it, so a name that is out of date costs that one guard and
// a warning.
std::span<const SecretGuardRow> predicate_guard_table() {
  // No blank may follow the comma: build_guard_rule cuts at the comma and looks each piece up
  // untrimmed.
  static constexpr std::string_view AURAS = "SecretWhenAurasRestricted,SecretWhenUnitAuraRestricted";
  static constexpr std::string_view COOLDOWNS = "SecretWhenCooldownsRestricted";
  // Used by the rows whose guard returns a secrecy level instead of a yes or no; it ends up in the
  // rule's `equals`.
  static constexpr std::string_view NEVER = "Enum.SecrecyLevel.NeverSecret";
  const std::vector<std::string_view> unit_callees = {"unit", "unitToken", "auraInstanceUnit"};
  const std::vector<std::string_view> spell_callees = {"spellIdentifier", "spellID"};
  // Built on the first call and kept from then on, so the returned span stays valid. The rows hold
  // views of string literals.
  static const std::vector<SecretGuardRow> rows = {
      {"C_Secrets.HasSecretRestrictions", "*", {}, std::nullopt, {}},
      {"C_Secrets.ShouldAurasBeSecret", AURAS, {}, std::nullopt, {}},
      {"C_Secrets.ShouldUnitAuraIndexBeSecret", AURAS, aura_unit_binding_with("index", {"index"}), std::nullopt, {}},
      {"C_Secrets.ShouldUnitAuraInstanceBeSecret", AURAS, aura_unit_binding_with("auraInstanceID", {"auraInstanceID"}),
       std::nullopt, {}},
      {"C_Secrets.ShouldUnitAuraSlotBeSecret", AURAS, aura_unit_binding_with("slot", {"slot"}), std::nullopt, {}},
      {"C_Secrets.ShouldSpellAuraBeSecret", AURAS, {{"spellIdentifier", spell_callees}}, std::nullopt, {}},
      {"C_Secrets.GetSpellAuraSecrecy", AURAS, {{"spellIdentifier", spell_callees}}, NEVER, {}},
      {"C_Secrets.ShouldCooldownsBeSecret", COOLDOWNS, {}, std::nullopt, {}},
      {"C_Secrets.ShouldSpellCooldownBeSecret", COOLDOWNS, {{"spellIdentifier", spell_callees}}, std::nullopt, {}},
      {"C_Secrets.GetSpellCooldownSecrecy", COOLDOWNS, {{"spellIdentifier", spell_callees}}, NEVER, {}},
      {"C_Secrets.ShouldActionCooldownBeSecret", COOLDOWNS, {{"actionID", {"actionID"}}}, std::nullopt, {}},
      {"C_Secrets.ShouldSpellBookItemCooldownBeSecret",
       COOLDOWNS,
       {{"spellBookItemSlotIndex", {"spellBookItemSlotIndex"}}, {"spellBookItemSpellBank", {"spellBookItemSpellBank"}}},
       std::nullopt,
       {}},
      {"C_Secrets.ShouldTotemSlotBeSecret", "SecretWhenTotemSlotSecret", {{"slot", {"slot"}}}, std::nullopt, {}},
      {"C_Secrets.ShouldTotemSpellBeSecret", "SecretWhenTotemSlotSecret", {{"spellID", spell_callees}}, std::nullopt,
       {}},
      {"C_Secrets.ShouldUnitComparisonBeSecret",
       "SecretWhenUnitComparisonRestricted",
       {{"unit1", {"unit1"}}, {"unit2", {"unit2"}}},
       std::nullopt,
       {}},
      {"C_Secrets.ShouldUnitHealthMaxBeSecret", "SecretWhenUnitHealthMaxRestricted", {{"unit", unit_callees}},
       std::nullopt, {}},
      {"C_Secrets.ShouldUnitIdentityBeSecret",
       "SecretWhenUnitIdentityRestricted,SecretWhenUnitNameIdentityRestricted",
       {{"unit", unit_callees}},
       std::nullopt,
       {}},
      {"C_Secrets.ShouldUnitPowerBeSecret", "SecretWhenUnitPowerRestricted",
       aura_unit_binding_with("powerType", {"powerType"}), std::nullopt, {}},
      {"C_Secrets.ShouldUnitPowerMaxBeSecret", "SecretWhenUnitPowerMaxRestricted",
       aura_unit_binding_with("powerType", {"powerType"}), std::nullopt, {}},
      {"C_Secrets.GetPowerTypeSecrecy",
       "SecretWhenUnitPowerRestricted,SecretWhenUnitPowerMaxRestricted",
       {{"powerType", {"powerType"}}},
       NEVER,
       {}},
      {"C_Secrets.ShouldUnitSpellCastBeSecret", "SecretWhenUnitSpellCastRestricted", {{"unit", unit_callees}},
       std::nullopt, {}},
      {"C_Secrets.ShouldUnitSpellCastingBeSecret", "SecretWhenUnitSpellCastRestricted", {{"unit", unit_callees}},
       std::nullopt, {}},
      {"C_Secrets.GetSpellCastSecrecy", "SecretWhenUnitSpellCastRestricted", {{"spellIdentifier", spell_callees}}, NEVER,
       {}},
      {"C_Secrets.ShouldUnitStatsBeSecret", "SecretWhenUnitStatsRestricted", {}, std::nullopt, {}},
      {"C_Secrets.ShouldUnitThreatStateBeSecret", "SecretWhenUnitThreatStateRestricted",
       aura_unit_binding_with("mobUnit", {"mobGUID", "mobUnit"}), std::nullopt, {}},
      {"C_Secrets.ShouldUnitThreatValuesBeSecret", "SecretWhenUnitThreatValuesRestricted",
       aura_unit_binding_with("mobUnit", {"mobGUID", "mobUnit"}), std::nullopt, {}},
  };
  return rows;
}

// Here the guard text is either the name of a restriction, as in the "Combat" rows, or the name of
// the guard's parameter that carries the restriction, as in the "type" rows. build_guard_rule
// tries the first reading before the second.
std::span<const SecretGuardRow> restriction_guard_table() {
  static const std::vector<SecretGuardRow> rows = {
      {"C_RestrictedActions.IsAddOnRestrictionActive", "type", {}, std::nullopt,
       "C_RestrictedActions.IsAddOnRestrictionActive"},
      {"C_RestrictedActions.GetAddOnRestrictionState", "type", {}, "Enum.AddOnRestrictionState.Inactive",
       "C_RestrictedActions.GetAddOnRestrictionState"},
      {"InCombatLockdown", "Combat", {}, std::nullopt, "C_RestrictedActions.InCombatLockdown"},
      {"C_RestrictedActions.InCombatLockdown", "Combat", {}, std::nullopt, "C_RestrictedActions.InCombatLockdown"},
  };
  return rows;
}

// The text must be a single key of the precondition table; unlike the predicate rows, it is not
// split at commas.
std::span<const SecretGuardRow> precondition_guard_table() {
  static const std::vector<SecretGuardRow> rows = {
      {"C_Secrets.CanCompareUnitTokens",
       "RequiresComparableUnitTokens",
       {{"unit1", {"unit1"}}, {"unit2", {"unit2"}}},
       std::nullopt,
       {}},
  };
  return rows;
}

// Gives the spelling the guard tables use: namespace and name joined by a dot, or the bare name,
// as for InCombatLockdown. build_guard_rule finds guards by comparing this text exactly.
std::string api_function_key(const ApiFunction& function) {
  return function.Namespace ? *function.Namespace + "." + function.Name : function.Name;
}

// `failed` is set on failure and not reset on success, so the caller must start it as false.
std::optional<SecretGuardBinding> resolve_guard_binding(
    const std::pair<std::string_view, std::vector<std::string_view>>& binding, const ApiFunction& guard,
    std::string_view name, bool& failed) {
  // The list passed in holds a single binding, so the front of the result is the one that belongs
  // to it.
  const std::optional<std::vector<ResolvedGuardBinding>> resolved =
      resolve_guard_parameters(name, {GuardBinding{std::string(binding.first), {}}}, guard.Arguments);
  if (!resolved) {
    failed = true;
    return std::nullopt;
  }
  // The position is that of the guard's parameter. The callee names are copied into strings, so
  // the rule does not depend on the table's views.
  return SecretGuardBinding{std::string(binding.first), resolved->front().position,
                            std::vector<std::string>(binding.second.begin(), binding.second.end())};
}

// Every check ends in an empty result, so a row yields a complete rule or none at all. `kind` says
// how the guard text is to be read and must fit the table the row comes from.
std::optional<SecretGuardRule> build_guard_rule(const std::vector<ApiFunction>& functions, const PredicateTables& tables,
                                                const SecretGuardRow& row, std::string_view name, GuardTableKind kind) {
  static constexpr std::string_view TARGET = STUB_GEN_SECRET_STUBS_LOG_TARGET;
  const auto guard = std::find_if(functions.begin(), functions.end(),
                                  [&](const ApiFunction& function) { return api_function_key(function) == name; });
  if (guard == functions.end()) {
    platform::log_warn(TARGET, "  Secret values: guard {} is not documented; skipped", name);
    return std::nullopt;
  }
  // Stays fixed unless a restriction row names a parameter below.
  GuardTarget target = GuardTarget::fixed();
  switch (kind) {
    case GuardTableKind::Predicate: {
      std::string_view rest = row.guard_text;
      // Checks each piece: for "SecretWhenCooldownsRestricted" the loop runs once, for the two
      // aura predicates twice, ending when no comma is left. One unknown piece rejects the row.
      // Since classify_predicate_key also goes by the shape of a name, an undocumented
      // "SecretWhen…" name passes unless it is listed as another kind of predicate.
      while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        if (piece != "*" && !classify_predicate_key(tables, piece)) {
          platform::log_warn(TARGET, "  Secret values: guard {} names unknown predicate {}; skipped", name, piece);
          return std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      // The wildcard names no particular predicate, so a row that uses it may not bind parameters.
      if (row.guard_text == "*" && !row.bindings.empty()) {
        platform::log_warn(TARGET, "  Secret values: guard {} binds parameters to `*`; skipped", name);
        return std::nullopt;
      }
      break;
    }
    case GuardTableKind::Restriction: {
      // A known restriction name needs no parameter, so the target stays fixed. Any other text
      // must be one of the guard's documented parameters.
      if (core::secrets::restriction_bit(row.guard_text)) break;
      const auto& arguments = guard->Arguments;
      const auto argument = std::find_if(arguments.begin(), arguments.end(),
                                         [&](const ApiField& field) { return field.Name == row.guard_text; });
      if (argument == arguments.end()) {
        platform::log_warn(TARGET, "  Secret values: guard {} has no parameter {}; skipped", name, row.guard_text);
        return std::nullopt;
      }
      // The zero-based position: a match on the first parameter gives 0.
      target = GuardTarget::at_param(static_cast<std::uint64_t>(argument - arguments.begin()));
      break;
    }
    case GuardTableKind::Precondition:
      if (!tables.precondition_table.contains(row.guard_text)) {
        platform::log_warn(TARGET, "  Secret values: guard {} names unknown precondition {}; skipped", name, row.guard_text);
        return std::nullopt;
      }
      break;
  }
  // The text is stored as written, commas included, and only after it has passed the checks above.
  SecretGuardRule rule{target, std::string(row.guard_text), {}, std::nullopt};
  bool failed = false;
  for (const auto& binding : row.bindings) {
    std::optional<SecretGuardBinding> resolved = resolve_guard_binding(binding, *guard, name, failed);
    // Tested before the result is dereferenced, as it is empty on failure. One parameter that
    // cannot be resolved drops the whole guard, so no rule is left with only part of its bindings.
    if (failed) return std::nullopt;
    rule.bindings.push_back(std::move(*resolved));
  }
  // When the row gives no value, `equals` stays empty and the rule carries no comparison.
  if (row.equals) rule.equals = std::string(*row.equals);
  return rule;
}

}  // namespace orvane::stub_gen
