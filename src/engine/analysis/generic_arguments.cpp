// Type arguments of generic references through parameterized aliases.
#include "engine/analysis/generic_arguments.hpp"

namespace orvane::engine::analysis {

using annotations::AnnotationType;

namespace {

// An expansion that reaches this count yields nothing and its result is not looked at. A chain of
// seven aliases ending in a class still resolves, a chain of eight does not, and an alias that
// expands to itself stops here.
constexpr int MAX_ALIAS_EXPANSIONS = 8;

// `Name<args>`, alone or beside `nil` in a two-member union.
const annotations::ty::Parameterized* parameterized_reference(const AnnotationType& type) {
  if (const auto* p = type.as<annotations::ty::Parameterized>()) return p;
  const auto* u = type.as<annotations::ty::Union>();
  if (!u || u->members.size() != 2) return nullptr;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto* p = u->members[i].as<annotations::ty::Parameterized>();
    // The index 1 - i is the other member, so both `List<string> | nil` and `nil | List<string>`
    // give the List reference.
    if (p && u->members[1 - i].is_simple("nil")) return p;
  }
  return nullptr;
}

const ParameterizedAlias* find_alias(const StringMap<ParameterizedAlias>& map, std::string_view name) {
  if (map.empty()) return nullptr;
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::vector<AnnotationType>> generic_type_arguments(const AnalysisData& data,
                                                                  const AnnotationType& type, bool store_first) {
  const PreResolvedGlobals& store = data.store();
  AnnotationType current = type;
  for (int expansions = 0;;) {
    const annotations::ty::Parameterized* ref = parameterized_reference(current);
    if (!ref) return std::nullopt;
    // A class in the file or the store wins over an alias of the same name, and its arguments are
    // returned as written, without a check of their count.
    if (data.classes.get(ref->name) || store.classes.contains(ref->name)) return ref->args;
    const ParameterizedAlias* file = find_alias(data.parameterized_aliases, ref->name);
    const ParameterizedAlias* shared = find_alias(store.parameterized_aliases, ref->name);
    const ParameterizedAlias* alias = store_first ? (shared ? shared : file) : (file ? file : shared);
    if (!alias) return ref->args;
    if (alias->params.size() != ref->args.size()) return std::nullopt;
    AnnotationType expanded = annotations::substitute_annotation_generics(alias->body, alias->params, ref->args);
    if (++expansions == MAX_ALIAS_EXPANSIONS) return std::nullopt;
    // The reference and its arguments point into the current type, so the expansion is built
    // completely before that type is overwritten.
    current = std::move(expanded);
  }
}

}  // namespace orvane::engine::analysis
