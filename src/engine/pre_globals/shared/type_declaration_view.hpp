// TypeDeclarationView: the writable parts of a store under construction that class and
// alias registration fills.
#pragma once

#include "engine/pre_globals/store_build_view.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::shared {

// Bundles references to the parts of a store that registration writes, so one argument reaches
// them all. It owns nothing: the store must outlive the view, and each write lands in the store at
// once. `build_view` lends a subset of the same parts to type conversion, which therefore sees
// classes and aliases registered so far.
struct TypeDeclarationView {
  ClassMap& classes;
  Scopes& scopes;
  Symbols& symbols;
  Functions& functions;
  Tables& tables;
  Exprs& exprs;
  AliasMap& aliases;
  model::StringMap<std::vector<std::string>>& alias_string_literals;
  model::StringMap<annotations::AnnotationType>& alias_fun_types;
  ParameterizedAliasMap& parameterized_aliases;
  model::StringMap<model::AliasConstraints>& alias_generic_constraints;
  model::StringMap<annotations::AnnotationType>& tuple_form_aliases;
  model::StringMap<core::ExternalLocation>& alias_locations;

  // The view over a whole store.
  static TypeDeclarationView of(model::PreResolvedGlobals& store) {
    // The initialisers are positional and must follow the member order. `alias_fun_types` and
    // `tuple_form_aliases` share one type, so swapping them would still compile.
    return TypeDeclarationView{store.classes,
                               store.scopes,
                               store.symbols,
                               store.functions,
                               store.tables,
                               store.exprs,
                               store.aliases,
                               store.alias_string_literals,
                               store.alias_fun_types,
                               store.parameterized_aliases,
                               store.alias_generic_constraints,
                               store.tuple_form_aliases,
                               store.alias_locations};
  }
  // A fresh conversion view over the same parts.
  StoreBuildView build_view() const {
    // The method is const, yet the parts stay writable, since const does not reach through
    // reference members. Here `classes` comes after `exprs`, unlike in the member order.
    return StoreBuildView(scopes, symbols, functions, tables, exprs, classes, aliases, parameterized_aliases);
  }
};

}  // namespace orvane::engine::pre_globals::shared
