// Test helper standing in for call resolution and the per-file driver where the
// rules ask them: a plain type-variable substitution, fixed generic arguments and a
// record of the deferred-global requests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::testing {

class FakeResolveHooks : public resolve::ResolveHooks {
 public:
  // Type variables at the top level and in union members.
  core::ValueType substitute_type_vars(AnalysisContext&, const core::ValueType& type,
                                       const BindingMap& bindings) const override {
    return substitute(type, bindings);
  }
  std::vector<core::ValueType> collect_self_type_args(AnalysisContext&, ExprId) const override { return args; }
  void deferred_global_symbol_type(AnalysisContext&, std::uint64_t id) const override { asked.push_back(id); }

  std::vector<core::ValueType> args;
  mutable std::vector<std::uint64_t> asked;

 private:
  static core::ValueType substitute(const core::ValueType& type, const BindingMap& bindings) {
    if (type.is(core::TypeKind::TypeVariable)) {
      auto it = bindings.find(type.text());
      return it == bindings.end() ? type : it->second;
    }
    if (!type.is(core::TypeKind::Union)) return type;
    std::vector<core::ValueType> members;
    for (const core::ValueType& m : type.members()) members.push_back(substitute(m, bindings));
    return core::ValueType::union_of(std::move(members));
  }
};

}  // namespace orvane::engine::analysis::testing
