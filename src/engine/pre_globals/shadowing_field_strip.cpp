// The stub generator's clean-up: untyped fields that would hide a typed field of a parent table.
#include <algorithm>
#include <unordered_map>

#include "engine/pre_globals/post_build_registrations.hpp"

namespace orvane::engine::pre_globals {

namespace {

bool is_function_type(const core::ValueType& t) {
  return t.kind() == core::TypeKind::Function || t.kind() == core::TypeKind::FunctionSig;
}

const model::Expr* stored_expr(const Exprs& exprs, ExprId id) {
  if (!id.is_global() || id.position() >= exprs.len()) return nullptr;
  return &exprs.get(id.position());
}

bool holds_function(const model::FieldInfo& field, const Exprs& exprs) {
  if (field.ty) return is_function_type(*field.ty);
  const model::Expr* e = stored_expr(exprs, field.value_expr);
  if (!e) return false;
  if (e->as<model::Expr::FunctionLiteral>()) return true;
  const auto* c = e->as<model::Expr::Constant>();
  return c && is_function_type(c->type);
}

bool is_untyped(const model::FieldInfo& field, const Exprs& exprs) {
  if (field.ty) return field.ty->kind() == core::TypeKind::Any;
  const model::Expr* e = stored_expr(exprs, field.value_expr);
  if (!e) return true;
  if (const auto* c = e->as<model::Expr::Constant>()) return c->type.kind() == core::TypeKind::Any;
  return !e->as<model::Expr::FunctionLiteral>() && !e->as<model::Expr::TableConstructor>();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> strip_untyped_shadowing_fields(model::PreResolvedGlobals& store) {
  const Tables& tables = store.tables;
  const std::uint64_t count = tables.len();
  std::vector<bool> plain_data(count, true);
  for (std::uint64_t i = 0; i < count; ++i) {
    for (const auto& [name, field] : tables.get(i).fields) {
      if (holds_function(field, store.exprs)) {
        plain_data[i] = false;
        break;
      }
    }
  }

  // Recorded before anything is removed, so removals never change a judgement.
  std::vector<std::pair<std::uint64_t, std::string>> found;
  for (std::uint64_t i = 0; i < count; ++i) {
    const model::TableInfo& table = tables.get(i);
    for (const auto& [name, field] : table.fields) {
      if (!is_untyped(field, store.exprs)) continue;
      for (TableIndex parent : table.parents) {
        if (!parent.is_global() || parent.value() - GLOBAL_ID_BASE >= count) continue;
        const std::uint64_t p = parent.value() - GLOBAL_ID_BASE;
        if (!plain_data[p]) continue;
        const model::FieldInfo* same = tables.get(p).fields.find(name);
        if (same && same->ty && same->ty->kind() != core::TypeKind::Any) {
          found.emplace_back(i, std::string(name));
          break;
        }
      }
    }
  }
  if (found.empty()) return {};

  // A table under several class names is named by the byte-wise smallest.
  std::unordered_map<std::uint64_t, const std::string*> class_of;
  for (const auto& [name, table] : store.classes) {
    if (!table.is_global()) continue;
    auto [it, inserted] = class_of.try_emplace(table.value() - GLOBAL_ID_BASE, &name);
    if (!inserted && name < *it->second) it->second = &name;
  }

  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(found.size());
  for (const auto& [table, field] : found) {
    auto it = class_of.find(table);
    pairs.emplace_back(it == class_of.end() ? std::string() : *it->second, field);
  }
  for (const auto& [table, field] : found) store.tables.get_mut(table).fields.erase(field);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace orvane::engine::pre_globals
