// The function type behind an annotation (through aliases and an optional nil) and its signature.
#include "engine/annotations/function_signature.hpp"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane::engine::annotations {

namespace {

bool is_nil(const AnnotationType& t) { return t.is_simple("nil"); }

OverloadSig signature_of(const ty::Fun& fun) { return OverloadSig{fun.params, fun.returns, fun.is_vararg, false}; }

}  // namespace

FunctionTypeBehind function_type_behind(const AnnotationType& type, const AliasTypeLookup& first,
                                        const AliasTypeLookup& second) {
  const AnnotationType* current = &type;
  auto code = FunctionTypeBehind::Function;
  if (const auto* non_nil = type.as<ty::NonNil>()) {
    current = &*non_nil->inner;
  } else if (const auto* u = type.as<ty::Union>()) {
    // `only` ends as the last member that isn't nil, and `others` counts them: `nil|Handler` gives
    // 1 and goes on with `Handler`, while `A|B` gives 2 and a union of nils alone gives 0, so both
    // find nothing.
    const AnnotationType* only = nullptr;
    std::size_t others = 0;
    for (const AnnotationType& member : u->members) {
      if (is_nil(member)) {
        code = FunctionTypeBehind::NilableFunction;
      } else {
        only = &member;
        ++others;
      }
    }
    if (others != 1) return {};
    current = only;
  }
  // The names stay valid while the maps do. Chains are short: a list, and a set past a few links.
  std::vector<std::string_view> visited;
  std::unordered_set<std::string_view> long_chain;
  while (const std::string* name = current->simple_text()) {
    // The first 16 names are compared one by one. Storing the 16th copies them all into the set,
    // so from the 17th on a failed insert alone reveals a cycle, even one leading back to an early
    // name.
    if (visited.size() < 16) {
      for (std::string_view seen : visited) {
        if (seen == *name) return {};
      }
      visited.push_back(*name);
      if (visited.size() == 16) long_chain.insert(visited.begin(), visited.end());
    } else if (!long_chain.insert(*name).second) {
      return {};
    }
    const AnnotationType* aliased = first.find(*name);
    if (!aliased) aliased = second.find(*name);
    if (!aliased) return {};
    current = aliased;
  }
  // NonNil and unions are opened only before the loop, so an alias that itself stands for a union
  // ends here with no function.
  if (!current->as<ty::Fun>()) return {};
  return FunctionTypeBehind{*current, code};
}

std::optional<OverloadSig> annotation_function_signature(const AnnotationType& type, const AliasTypeLookup& first,
                                                         const AliasTypeLookup& second) {
  // Tested before the alias search, which would look the whole `fun(...)` text up as a name. The
  // parser's answer is final: no alias is tried after it.
  if (const std::string* name = type.simple_text(); name && name->size() > 3 && name->starts_with("fun(")) {
    TypeParseState state;
    return parse_fun_signature(*name, state);
  }
  if (const auto* fun = type.as<ty::Fun>()) return signature_of(*fun);
  FunctionTypeBehind behind = function_type_behind(type, first, second);
  if (behind.code == FunctionTypeBehind::None) return std::nullopt;
  if (const auto* fun = behind.type.as<ty::Fun>()) return signature_of(*fun);
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
