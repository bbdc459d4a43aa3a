// The secret-value rules of the documentation and the wiki structures, with the
// hard-coded guards, overrides and Lua library policies.
#include "stub_gen/secret_stubs/rule_collection.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/log.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/secret_stubs/secret_analysis.hpp"
#include "stub_gen/secret_stubs/secret_guards.hpp"
#include "stub_gen/shared_pieces.hpp"

namespace orvane::stub_gen {

namespace {

// Functions that handle secret values themselves: their documented policy is dropped.
constexpr std::array<std::string_view, 15> SECRET_ARGS_OVERRIDES = {
    "issecretvalue", "canaccessvalue", "canaccessallvalues", "hasanysecretvalues", "issecrettable",
    "canaccesstable", "secretwrap",     "secretunwrap",       "scrubsecretvalues",  "scrub",
    "mapvalues",      "dumpobject",     "securecallmethod",   "Mixin",              "CreateFromMixins"};

// A name that ends in a dot stands for every function with that prefix; any other name is one
// exact function. `collect_secret_value_rules` stores the two kinds in different places.
struct LuaLibraryPolicyRow {
  std::string_view name;
  core::SecretArgPolicy policy;
};
constexpr std::array<LuaLibraryPolicyRow, 2> LUA_LIBRARY_POLICIES = {{
    {"math.", core::SecretArgPolicy::AllowedWhenUntainted},
    {"tostring", core::SecretArgPolicy::AllowedWhenTainted},
}};

// The match is exact. Absent text and unknown text both give nothing, so callers cannot tell them
// apart.
std::optional<core::SecretFailure> failure_mode_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (*text == "ReturnNothing") return core::SecretFailure::ReturnNothing;
  if (*text == "ReturnWithError") return core::SecretFailure::ReturnWithError;
  if (*text == "Error") return core::SecretFailure::Error;
  return std::nullopt;
}

// Sorts the predicates into lookup tables by type. A "Secret" one goes to its own table alone,
// while every other name lands in `other_predicate_names`. A precondition from the predicates file
// is therefore found in two tables, and one from elsewhere only by name. When a name repeats
// within a table, the later documentation replaces the earlier.
PredicateTables predicate_tables_of(const std::vector<ApiPredicate>& predicates) {
  PredicateTables tables;
  for (const ApiPredicate& predicate : predicates) {
    if (predicate.Type == "Secret") {
      tables.secret_predicates[predicate.Name] = predicate.Documentation;
      continue;
    }
    if (predicate.Type == "Precondition" && predicate.from_predicates_file) {
      tables.precondition_table[predicate.Name] = {failure_mode_of(predicate.FailureMode), predicate.Documentation};
    }
    tables.other_predicate_names.insert(predicate.Name);
  }
  return tables;
}

// `NeverSecret` counts as well: any statement about secrecy, even a denial, makes a wiki structure
// worth taking in.
bool has_any_secret_flag(const ApiField& field) {
  return field.NeverSecret || field.ConditionalSecret || field.SecretValue || field.NeverSecretContents ||
         field.ConditionalSecretContents;
}

// Carries each mark into the structures its fields hold, until no mark grows.
void propagate_secret_structures(const std::vector<const ApiStructure*>& structure_list,
                                 const std::set<std::string, std::less<>>& structure_names,
                                 std::map<std::string, SecretStructureMark, std::less<>>& marks) {
  // The keys are views into the structures' own names, so the structures must outlive this map.
  // For a repeated name the last one is used.
  std::map<std::string_view, const ApiStructure*> by_name;
  for (const ApiStructure* structure : structure_list) by_name[structure->Name] = structure;
  // The loop ends even when structures hold each other, because marks only grow and can only be
  // created for names in `structure_names`. If A is marked, A holds B and B holds C, the first
  // round marks B, the second marks C, and the third changes nothing.
  bool changed = true;
  while (changed) {
    changed = false;
    // A snapshot of the names, so marks created during a round are not walked until the next one.
    std::vector<std::string> names;
    names.reserve(marks.size());
    for (const auto& [name, mark] : marks) names.push_back(name);  // the map is already in byte order
    for (const std::string& name : names) {
      const auto structure = by_name.find(name);
      if (structure == by_name.end()) continue;
      // A structure may hold its own type, and `entry` below is then this same mark; the copy
      // keeps source and target apart.
      const SecretStructureMark copied = marks[name];
      for (const ApiField& field : structure->second->Fields) {
        if (field.NeverSecret || field.NeverSecretContents) continue;
        // Both the field's type and its inner type are followed, so a list of structures passes
        // the mark to its elements.
        const std::array<const std::string*, 2> held = {&field.Type, field.InnerType ? &*field.InnerType : nullptr};
        for (const std::string* type : held) {
          if (type == nullptr || !structure_names.contains(*type)) continue;
          auto [entry, created] = marks.try_emplace(*type);
          // Creation alone is a change: a mark with no flag and no predicates still makes the
          // structure's fields count as secret later.
          if (created) changed = true;
          if (copied.unconditional && !entry->second.unconditional) {
            entry->second.unconditional = true;
            changed = true;
          }
          for (const SecretPredicateRef& ref : copied.predicates) {
            auto& list = entry->second.predicates;
            // Predicates are unique by name, and the first reference to a name is the one kept.
            if (std::none_of(list.begin(), list.end(), [&](const SecretPredicateRef& p) { return p.name == ref.name; })) {
              list.push_back(ref);
              changed = true;
            }
          }
        }
      }
    }
  }
}

// One loop serves the three guard tables; `slot` selects which member of the rule is filled. An
// existing rule keeps its other members, and a function without one gets a rule holding just the
// guard.
void store_guard_rules(SecretValueRules& rules, const ApiDocs& docs, const PredicateTables& tables,
                       std::span<const SecretGuardRow> rows, GuardTableKind kind,
                       std::optional<SecretGuardRule> FunctionSecretRule::*slot) {
  for (const SecretGuardRow& row : rows) {
    // A restriction row is checked under its documented name but still stored under
    // `row.function`.
    const std::string_view checked = kind == GuardTableKind::Restriction ? row.documented_as : row.function;
    std::optional<SecretGuardRule> rule = build_guard_rule(docs.functions, tables, row, checked, kind);
    if (!rule) continue;
    auto [entry, created] = rules.functions.try_emplace(std::string(row.function));
    entry->second.*slot = std::move(rule);
  }
}

}  // namespace

// Gathers the rules in an order that matters. Functions, methods and events are analysed first,
// with `secret_structures` handed to them through `context`; then come the guards and the
// hard-coded policies; last, the structure marks are spread and turned into field lists.
// `structure_list` and the views point into `docs` and `wiki_structures`, so neither may change
// during the call.
SecretValueRules collect_secret_value_rules(const ApiDocs& docs, const std::vector<ApiStructure>& wiki_structures,
                                            const NameSet& declared_classes) {
  static constexpr std::string_view TARGET = STUB_GEN_SECRET_STUBS_LOG_TARGET;
  const PredicateTables tables = predicate_tables_of(docs.predicates);

  std::set<std::string_view> documented_structure_names;
  for (const ApiStructure& structure : docs.structures) documented_structure_names.insert(structure.Name);
  std::vector<const ApiStructure*> structure_list;
  for (const ApiStructure& structure : docs.structures) structure_list.push_back(&structure);
  for (const ApiStructure& structure : wiki_structures) {
    // Where both sources describe a structure, the documented one is used and the wiki's is
    // ignored.
    if (documented_structure_names.contains(structure.Name)) continue;
    // A wiki structure with no flag stays out of `structure_names` too, so no mark can spread to
    // it.
    if (std::any_of(structure.Fields.begin(), structure.Fields.end(), has_any_secret_flag)) {
      structure_list.push_back(&structure);
    }
  }
  std::set<std::string, std::less<>> structure_names;
  for (const ApiStructure* structure : structure_list) structure_names.insert(structure->Name);

  SecretValueRules rules;
  std::map<std::string, SecretStructureMark, std::less<>> secret_structures;
  SecretAnalysisContext context{tables, structure_names, declared_classes, secret_structures};

  NameSet documented_keys;
  for (const ApiFunction& function : docs.functions) {
    FunctionSecretRule rule =
        analyze_function_secrets(function.secret, function.Arguments, function.Returns, "SecretReturns", true, context);
    std::string key = api_function_key(function);
    // Recorded before the empty-rule test, so a documented function that ends up with no rule does
    // not trigger the override warning below.
    documented_keys.insert(key);
    if (std::find(SECRET_ARGS_OVERRIDES.begin(), SECRET_ARGS_OVERRIDES.end(), key) != SECRET_ARGS_OVERRIDES.end()) {
      // Only the argument policy goes; the rest of the rule stays. Doing this before the empty
      // test lets a rule that held nothing else disappear entirely.
      rule.args.reset();
    }
    if (!is_empty_rule(rule)) rules.functions.insert_or_assign(std::move(key), std::move(rule));
  }
  for (const ApiScriptObject& object : docs.script_objects) {
    const auto row = std::find_if(SCRIPT_OBJECT_CLASSES.begin(), SCRIPT_OBJECT_CLASSES.end(),
                                  [&](const ScriptObjectClass& entry) { return entry.api_name == object.Name; });
    if (row == SCRIPT_OBJECT_CLASSES.end()) continue;
    for (const ApiFunction& method : object.methods) {
      FunctionSecretRule rule =
          analyze_function_secrets(method.secret, method.Arguments, method.Returns, "SecretReturns", false, context);
      if (is_empty_rule(rule)) continue;
      // A method `Bar` of widget class `Foo` is stored as `Foo:Bar`, in the same map as the plain
      // functions.
      rules.functions.insert_or_assign(std::string(row->widget_class) + ":" + method.Name, std::move(rule));
    }
  }
  for (const ApiEvent& event : docs.events) {
    // An event has no arguments; its payload takes the place of the return values.
    FunctionSecretRule rule = analyze_function_secrets(event.secret, {}, event.Payload, "SecretPayloads", true, context);
    if (!is_empty_rule(rule)) rules.events.insert_or_assign(event.LiteralName, std::move(rule));
  }
  // Taken here because the guards and library policies below can add entries to the same map.
  // Methods are included, events are not.
  rules.documented_function_count = rules.functions.size();

  store_guard_rules(rules, docs, tables, predicate_guard_table(), GuardTableKind::Predicate,
                    &FunctionSecretRule::clears);
  store_guard_rules(rules, docs, tables, restriction_guard_table(), GuardTableKind::Restriction,
                    &FunctionSecretRule::restriction_guard);
  store_guard_rules(rules, docs, tables, precondition_guard_table(), GuardTableKind::Precondition,
                    &FunctionSecretRule::satisfies);

  for (std::string_view name : SECRET_ARGS_OVERRIDES) {
    if (!documented_keys.contains(std::string(name))) {
      platform::log_warn(TARGET, "  Secret values: `@secret-args` override for {} is not documented; ignored", name);
    }
  }
  for (const LuaLibraryPolicyRow& row : LUA_LIBRARY_POLICIES) {
    // "math." goes to the prefix list. "tostring" sets `args` on its function rule, creating the
    // rule if needed and replacing a documented policy if there is one.
    if (row.name.ends_with('.')) {
      rules.lua_prefix_policies.emplace_back(std::string(row.name), row.policy);
    } else {
      rules.functions[std::string(row.name)].args = row.policy;
    }
  }

  // Runs after every analysis and before the field lists, which would otherwise miss structures
  // reached only through another structure.
  propagate_secret_structures(structure_list, structure_names, secret_structures);

  for (const ApiStructure* structure : structure_list) {
    const auto mark = secret_structures.find(structure->Name);
    const SecretStructureMark* marked = mark == secret_structures.end() ? nullptr : &mark->second;
    NameSet names;
    for (const ApiField& field : structure->Fields) {
      // In a marked structure, a field counts unless it is `NeverSecret`; in an unmarked one, it
      // needs a flag of its own. With no mark and fields `a` (`SecretValue`) and `b` (no flags),
      // only `a` is listed; with a mark, `b` is too.
      if (!((marked != nullptr && !field.NeverSecret) || field.ConditionalSecret || field.SecretValue)) continue;
      if (is_table_like_field(field, structure_names, declared_classes)) continue;
      names.insert(field.Name);
    }
    if (names.empty()) continue;
    const bool any_secret_value = std::any_of(structure->Fields.begin(), structure->Fields.end(),
                                              [](const ApiField& field) { return field.SecretValue; });
    // Conditions are kept only when predicates are the sole ground for secrecy. One `SecretValue`
    // field or an unconditional mark rules them out, as does a mark without predicates.
    if (!any_secret_value && marked != nullptr && !marked->unconditional && !marked->predicates.empty()) {
      std::vector<SecretPredicateRef> sorted = marked->predicates;
      // Predicates were appended in the order the marks were reached; sorting by name makes the
      // stored list independent of that.
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const SecretPredicateRef& a, const SecretPredicateRef& b) { return a.name < b.name; });
      rules.structure_conditions.insert_or_assign(structure->Name, std::move(sorted));
    } else {
      // A later structure of the same name replaces the earlier one's entries.
      rules.structure_conditions.erase(structure->Name);
    }
    rules.structure_fields.insert_or_assign(structure->Name, std::move(names));
  }

  // The function total here also counts rules that came only from a guard or a library policy, so
  // it can exceed `documented_function_count`.
  platform::log_info(TARGET, "  Secret values: {} functions/methods, {} events, {} structures annotated",
                     rules.functions.size(), rules.events.size(), rules.structure_fields.size());
  return rules;
}

}  // namespace orvane::stub_gen
