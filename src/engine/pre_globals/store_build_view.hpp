// StoreBuildView: the parts of a store under construction that annotation conversion
// and several build passes take instead of the whole store.
#pragma once

#include "engine/annotations/generics.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

struct StoreBuildView {
  // Open generic expansions (at most eight frames); empty when the view is made.
  annotations::GenericExpansionStack generic_stack;
  Scopes& scopes;
  Symbols& symbols;
  Functions& functions;
  Tables& tables;
  Exprs& exprs;
  const ClassMap& classes;
  const AliasMap& aliases;
  const ParameterizedAliasMap& parameterized_aliases;

  StoreBuildView(Scopes& scopes, Symbols& symbols, Functions& functions, Tables& tables, Exprs& exprs,
                 const ClassMap& classes, const AliasMap& aliases, const ParameterizedAliasMap& parameterized_aliases)
      : scopes(scopes),
        symbols(symbols),
        functions(functions),
        tables(tables),
        exprs(exprs),
        classes(classes),
        aliases(aliases),
        parameterized_aliases(parameterized_aliases) {}

  // A fresh view over a whole store.
  static StoreBuildView of(model::PreResolvedGlobals& store) {
    return StoreBuildView(store.scopes, store.symbols, store.functions, store.tables, store.exprs, store.classes,
                          store.aliases, store.parameterized_aliases);
  }
};

}  // namespace orvane::engine::pre_globals
