// The secret facts of one documented function, widget method or event.
#include "stub_gen/secret_stubs/secret_analysis.hpp"

#include <algorithm>

namespace orvane::stub_gen {

namespace {

// The size test runs first, so the index just past the prefix is in range. That character must be
// an ASCII capital: with the prefix "SecretWhen", the keys "SecretWhen" and "SecretWhenever" fail
// and "SecretWhenAurasRestricted" passes.
bool secret_key_has_capital_after(std::string_view key, std::string_view prefix) {
  return key.size() > prefix.size() && key.substr(0, prefix.size()) == prefix && key[prefix.size()] >= 'A' &&
         key[prefix.size()] <= 'Z';
}

bool secret_flag_present(const ApiSecretInfo& secret, std::string_view key) {
  return std::find(secret.flags.begin(), secret.flags.end(), key) != secret.flags.end();
}

bool secret_predicate_listed(const std::vector<SecretPredicateRef>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const SecretPredicateRef& ref) { return ref.name == name; });
}

// Marks the structure named `name` (when it is one) with the function's predicates.
void mark_secret_structure(SecretAnalysisContext& context, const std::string& name, bool unconditional,
                           const std::vector<SecretPredicateRef>& when) {
  // Return types of any sort arrive here, so the name is checked before the map's operator[] would
  // create an entry for it.
  if (context.structure_names.empty() || !context.structure_names.contains(name)) return;
  SecretStructureMark& mark = context.secret_structures[name];
  if (unconditional) mark.unconditional = true;
  // Marks add up over the calls that share one context. A predicate is kept once per name with the
  // documentation it first came with, and `unconditional` is set but not taken back.
  for (const SecretPredicateRef& ref : when) {
    if (!secret_predicate_listed(mark.predicates, ref.name)) mark.predicates.push_back(ref);
  }
}

const UnitExemptRow* find_unit_exempt_row(std::string_view predicate) {
  for (const UnitExemptRow& row : unit_exempt_tokens()) {
    if (row.predicate == predicate) return &row;
  }
  return nullptr;
}

// Intersects the exempt tokens of all the predicates, since a token helps only if it lifts each of
// them. SecretWhenUnitIdentityRestricted (player, pet) together with
// SecretWhenLossOfControlInfoRestricted (player) leaves just player.
std::optional<UnitTokenExemption> unit_exemption_of(const ApiSecretInfo& secret, const std::vector<ApiField>& arguments,
                                                    const std::vector<ApiField>& returns,
                                                    const std::vector<SecretPredicateRef>& when) {
  // Without a predicate there is nothing to be exempt from, and a function-wide SecretReturns or a
  // return with SecretValue is secret whatever the unit is.
  if (when.empty() || secret_flag_present(secret, "SecretReturns")) return std::nullopt;
  if (std::any_of(returns.begin(), returns.end(), [](const ApiField& r) { return r.SecretValue; })) return std::nullopt;
  // The first nine characters decide, so longer type names that begin with UnitToken match too.
  // Only the first such argument is used.
  const auto unit = std::find_if(arguments.begin(), arguments.end(),
                                 [](const ApiField& a) { return a.Type.substr(0, 9) == "UnitToken"; });
  if (unit == arguments.end()) return std::nullopt;
  std::vector<std::string_view> allowed;
  for (std::size_t i = 0; i < when.size(); ++i) {
    const UnitExemptRow* row = find_unit_exempt_row(when[i].name);
    // A predicate without a row may hold for any token, so a single one cancels the whole
    // exemption.
    if (row == nullptr) return std::nullopt;
    if (i == 0) {
      allowed = row->tokens;
    } else {
      std::erase_if(allowed, [&](std::string_view token) {
        return std::find(row->tokens.begin(), row->tokens.end(), token) == row->tokens.end();
      });
    }
  }
  if (allowed.empty()) return std::nullopt;
  return build_unit_exemption(arguments, static_cast<std::size_t>(unit - arguments.begin()),
                              std::vector<std::string>(allowed.begin(), allowed.end()));
}

// The accessor flag and added aspects take precedence over the documented word. A missing word and
// an unknown one both give no policy.
std::optional<core::SecretArgPolicy> argument_policy_of(const ApiSecretInfo& secret) {
  if (secret_flag_present(secret, "ConstSecretAccessor") || secret.adds_aspects) {
    return core::SecretArgPolicy::AllowedWhenTainted;
  }
  if (!secret.SecretArguments) return std::nullopt;
  const std::string& word = *secret.SecretArguments;
  if (word == "NotAllowed") return core::SecretArgPolicy::NotAllowed;
  if (word == "AllowedWhenUntainted") return core::SecretArgPolicy::AllowedWhenUntainted;
  if (word == "AllowedWhenTainted") return core::SecretArgPolicy::AllowedWhenTainted;
  return std::nullopt;
}

}  // namespace

// The rows are built once and live until the program ends, so the span and the row pointers taken
// from it stay valid.
std::span<const UnitExemptRow> unit_exempt_tokens() {
  static const std::vector<UnitExemptRow> rows = {
      {"SecretWhenUnitIdentityRestricted", {"player", "pet"}},
      {"SecretWhenUnitNameIdentityRestricted", {"player", "pet"}},
      {"SecretWhenUnitHealthMaxRestricted", {"player", "pet"}},
      {"SecretWhenUnitPowerMaxRestricted", {"player", "pet"}},
      {"SecretWhenUnitSpellCastRestricted", {"player", "pet"}},
      {"SecretWhenLossOfControlInfoRestricted", {"player"}},
      {"SecretWhenUnitPossessionRestricted", {"player", "pet"}},
  };
  return rows;
}

// The documented table is asked first and the shape of the name only afterwards, so a documented
// predicate counts even when its name fits none of the three prefixes.
std::optional<std::optional<std::string>> classify_predicate_key(const PredicateTables& tables, std::string_view key) {
  if (!tables.secret_predicates.empty()) {
    if (auto found = tables.secret_predicates.find(key); found != tables.secret_predicates.end()) return found->second;
  }
  const bool candidate = secret_key_has_capital_after(key, "SecretWhen") ||
                         secret_key_has_capital_after(key, "SecretIn") || secret_key_has_capital_after(key, "SecretOn");
  if (!candidate) return std::nullopt;
  // A key documented as some other kind of predicate is turned down although its name looks right.
  if (!tables.other_predicate_names.empty() && tables.other_predicate_names.contains(key)) return std::nullopt;
  // The outer optional is set and the inner one empty: a secret predicate without documentation. A
  // plain std::nullopt here would say that the key is no predicate.
  return std::optional<std::string>{};
}

// For these types secrecy belongs to the contents, so analyze_function_secrets does not mark the
// return itself as secret.
bool is_table_like_field(const ApiField& field, const std::set<std::string, std::less<>>& structure_names,
                         const NameSet& annotated_classes) {
  return field.Type == "table" || field.Mixin.has_value() || structure_names.contains(field.Type) ||
         annotated_classes.contains(field.Type);
}

std::optional<SecretPreconditionRef> precondition_ref_for_key(const PredicateTables& tables, std::string_view key) {
  if (tables.precondition_table.empty()) return std::nullopt;
  const auto found = tables.precondition_table.find(key);
  if (found == tables.precondition_table.end()) return std::nullopt;
  // The table stores the failure before the documentation, while the reference takes them the
  // other way round.
  return SecretPreconditionRef{std::string(key), found->second.second, found->second.first};
}

// `index` must lie within `arguments`; it is kept as a zero-based position next to the name.
UnitTokenExemption build_unit_exemption(const std::vector<ApiField>& arguments, std::size_t index,
                                        std::vector<std::string> tokens) {
  return UnitTokenExemption{arguments[index].Name, index, std::move(tokens)};
}

FunctionSecretRule analyze_function_secrets(const ApiSecretInfo& secret, const std::vector<ApiField>& arguments,
                                            const std::vector<ApiField>& returns, std::string_view marker,
                                            bool may_return_secret, SecretAnalysisContext& context) {
  FunctionSecretRule rule;
  // This loop has to come first: the return marks, the structure marks and the unit exemption
  // below all read `rule.when`.
  for (const std::string& key : secret.flags) {
    if (auto doc = classify_predicate_key(context.tables, key)) rule.when.push_back({key, std::move(*doc)});
  }
  const bool marker_present = secret_flag_present(secret, marker);
  const bool has_condition = !rule.when.empty() || marker_present;
  const bool returns_may_be_secret = may_return_secret && !secret_flag_present(secret, "ReturnsNeverSecret");

  for (const ApiField& r : returns) {
    bool candidate = false;
    // NeverSecret on the return overrides everything else. Without a predicate or the marker, the
    // return needs its own ConditionalSecret or SecretValue.
    if (returns_may_be_secret && !r.NeverSecret) candidate = has_condition || r.ConditionalSecret || r.SecretValue;
    // ConditionalSecretContents depends on `may_return_secret` alone, so it still marks the
    // structure when the return itself is no candidate.
    const bool contents_secret = (candidate && !r.NeverSecretContents) || (may_return_secret && r.ConditionalSecretContents);
    if (contents_secret) {
      // The marker alone makes the contents secret at all times; next to a predicate, the
      // predicate decides unless the return has SecretValue.
      const bool unconditional = r.SecretValue || (candidate && rule.when.empty() && marker_present);
      mark_secret_structure(context, r.Type, unconditional, rule.when);
      if (r.InnerType) mark_secret_structure(context, *r.InnerType, unconditional, rule.when);
    }
    // Returns that are not secret get an entry too, which keeps the index equal to the return's
    // position. The annotation pass falls back on that position when no name matches.
    rule.returns.push_back(
        {r.Name, candidate && !is_table_like_field(r, context.structure_names, context.annotated_classes)});
  }

  rule.unless = unit_exemption_of(secret, arguments, returns, rule.when);
  rule.args = argument_policy_of(secret);
  rule.aspects = secret.aspects;
  for (const std::string& key : secret.flags) {
    if (auto ref = precondition_ref_for_key(context.tables, key)) rule.preconditions.push_back(std::move(*ref));
  }
  return rule;
}

}  // namespace orvane::stub_gen
