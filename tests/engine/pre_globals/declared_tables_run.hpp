// Test helper: the declared-tables step run on hand-made globals over the class tables that
// the build registers before it, with readers for the tables and fields it wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pre_globals/shared/apply_class_fields.hpp"
#include "engine/pre_globals/shared/register_classes.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"
#include "records.hpp"

namespace orvane::engine::pre_globals::testing {

struct DeclaredRun {
  StubStoreBuilder builder;
  BuildContext context;

  const model::PreResolvedGlobals& store() const { return builder.store; }
  const model::TableInfo& table(TableIndex id) const { return builder.store.tables.get(id.position()); }
  TableIndex global_id(std::string_view name) const { return builder.global_tables.find(name)->second; }
  TableIndex class_id(std::string_view name) const { return builder.store.classes.find(name)->second; }
  const model::FieldInfo* field(TableIndex owner, std::string_view name) const {
    return table(owner).fields.find(name);
  }
  // The type the field's constant expression holds; none for a missing field or another expression.
  std::optional<core::ValueType> value(TableIndex owner, std::string_view name) const {
    const model::FieldInfo* f = field(owner, name);
    if (!f) return std::nullopt;
    const core::ValueType* t = constant_type(builder.store.exprs, f->value_expr);
    return t ? std::optional<core::ValueType>(*t) : std::nullopt;
  }
  // The function a field's literal holds.
  std::optional<FunctionIndex> function(TableIndex owner, std::string_view name) const {
    const model::FieldInfo* f = field(owner, name);
    const model::Expr* e = f ? store_expr(builder.store.exprs, f->value_expr) : nullptr;
    const auto* literal = e ? e->as<model::Expr::FunctionLiteral>() : nullptr;
    return literal ? std::optional<FunctionIndex>(literal->function) : std::nullopt;
  }
  const model::Function& function_at(FunctionIndex id) const { return builder.store.functions.get(id.position()); }
  // The table that `names` lead to from `start` through constant tables.
  std::optional<TableIndex> walk(TableIndex start, const std::vector<std::string>& names) const {
    std::optional<TableIndex> current = start;
    for (const std::string& n : names) {
      const model::FieldInfo* f = current ? field(*current, n) : nullptr;
      current = f ? constant_table(builder.store.exprs, f->value_expr) : std::nullopt;
    }
    return current;
  }
};

// Registers the classes with their fields, as the build does before this step, then runs it.
inline DeclaredRun run_declared_tables(const std::vector<ExternalGlobal>& globals,
                                       const std::vector<ClassDeclaration>& classes = {}) {
  DeclaredRun run;
  model::PreResolvedGlobals& store = run.builder.store;
  shared::TypeDeclarationView declare = shared::TypeDeclarationView::of(store);
  shared::register_classes(classes, {}, declare, false, false);
  StoreBuildView view = StoreBuildView::of(store);
  shared::apply_class_fields(classes, view, store.declared_class_fields.write(), store.field_locations,
                             store.string_literals, store.number_literals.write());
  run.context = build_context(globals, classes);
  register_declared_tables(run.builder, globals, classes, run.context);
  return run;
}

inline ExternalGlobal with_type(ExternalGlobal g, std::string_view type_text) {
  g.edit_rare().types.push_back(type(type_text));
  return g;
}
inline ExternalGlobal method_of(std::string root, std::vector<std::string> path, std::string name,
                                bool is_method = true) {
  return global_of(std::move(root), annotations::global_kind::Method{std::move(path), std::move(name), is_method});
}
inline annotations::ParamInfo declared_param(std::string name, std::string_view type_text = "", bool optional = false) {
  annotations::ParamInfo p;
  p.name = std::move(name);
  p.typ = type_text.empty() ? annotations::AnnotationType::simple("") : type(type_text);
  p.optional = optional;
  return p;
}
inline annotations::ScannedField entry(std::string key, FieldValueKind kind) {
  return annotations::ScannedField{std::move(key), std::move(kind), {}};
}

}  // namespace orvane::engine::pre_globals::testing
