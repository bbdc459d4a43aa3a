// The store parts the build passes take, by short names, and the working maps they hand
// between them: the table-path cache, sets of name pairs and of declared fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/external_location.hpp"
#include "core/ids.hpp"
#include "core/open_set.hpp"
#include "core/text_hash.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::annotations {
struct TableFieldKind;
}

namespace orvane::engine::pre_globals {

namespace model = analysis::model;

using core::ExprId;
using core::FunctionIndex;
using core::GLOBAL_ID_BASE;
using core::ScopeIndex;
using core::SymbolIndex;
using core::TableIndex;

using Scopes = model::LayeredVec<model::Scope>;
using Symbols = model::LayeredVec<model::Symbol>;
using Functions = model::LayeredVec<model::Function>;
using Tables = model::LayeredVec<model::TableInfo>;
using Exprs = model::LayeredVec<model::Expr>;
// Name to table id: `classes`, and the maps of globals whose value is a table.
using NamedTables = model::StringMap<TableIndex>;
using ClassMap = NamedTables;
using AliasMap = model::StringMap<core::ValueType>;
using ParameterizedAliasMap = model::StringMap<model::ParameterizedAlias>;
// Class name to the field names its declarations declare themselves.
using DeclaredClassFields = model::StringMap<model::StringSet>;
using FieldLocations = model::SharedMap<TableIndex, model::StringMap<core::ExternalLocation>>;
using ExprTexts = model::IdMap<ExprId, std::string>;

// Two texts as one key, probed by views without a copy. Deliberately not noexcept: the
// standard library then keeps each node's hash, so a probe compares hashes and walks a bucket
// without hashing the texts of every node it passes (the hashes are the same either way).
struct TextPairHash {
  using is_transparent = void;
  std::size_t operator()(std::pair<std::string_view, std::string_view> key) const {
    const std::size_t a = core::text_hash(key.first);
    const std::size_t b = core::text_hash(key.second);
    return core::hash_id_pair(a, b);
  }
};
struct TextPairEq {
  using is_transparent = void;
  bool operator()(std::pair<std::string_view, std::string_view> a,
                  std::pair<std::string_view, std::string_view> b) const noexcept {
    return a == b;
  }
};

// (dotted path text, field name) to the table the field leads to: the path cache of one build.
using PathTables = std::unordered_map<std::pair<std::string, std::string>, TableIndex, TextPairHash, TextPairEq>;

// Pairs of borrowed texts, such as (class name, field name). The sets are only filled and
// asked, so they are open-addressed: a node-based set paid an allocation per pair.
using NamePair = std::pair<std::string_view, std::string_view>;
using NamePairSet = core::OpenSet<NamePair, TextPairHash>;

// (table id, field name) pairs: fields that table-constructor entries declared.
using DeclaredFieldSet = model::TableFieldSet;

// The entries of a table constructor: field names with the kinds of their values.
using EntryList = std::vector<annotations::TableFieldKind>;

// Appending records: the returned id is GLOBAL_ID_BASE plus the length before the append.
// Records are taken by reference and moved once, into their place: they are large.
inline TableIndex push_table(Tables& tables, model::TableInfo&& table) {
  return TableIndex::global(tables.push(std::move(table)));
}
// An empty table, made in its place.
inline TableIndex push_empty_table(Tables& tables) {
  const TableIndex id = TableIndex::global(tables.len());
  tables.emplace_back();
  return id;
}
inline ExprId push_expr(Exprs& exprs, model::Expr&& expr) { return ExprId::global(exprs.push(std::move(expr))); }
// Made in its place: an expression built aside would be moved in and destroyed.
inline ExprId push_constant(Exprs& exprs, core::ValueType type) {
  const ExprId id = ExprId::global(exprs.len());
  exprs.emplace_back(model::Expr::Constant{std::move(type)});
  return id;
}

// The table a name map holds for `name`.
inline std::optional<TableIndex> table_named(const NamedTables& map, std::string_view name) {
  if (map.empty()) return std::nullopt;
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Store records by id; an id that addresses no record stops with the layered vector's message.
// The readers are always inlined: the build's batched units kept them out of line, a call per
// field read.
[[gnu::always_inline]] inline const model::TableInfo& table_at(const Tables& tables, TableIndex id) {
  return tables.get(id.value() - GLOBAL_ID_BASE);
}
inline model::TableInfo& table_mut(Tables& tables, TableIndex id) { return tables.get_mut(id.value() - GLOBAL_ID_BASE); }

// The expression a store id names; nullptr for an id below GLOBAL_ID_BASE.
[[gnu::always_inline]] inline const model::Expr* store_expr(const Exprs& exprs, ExprId id) {
  return id.is_global() ? &exprs.get(id.position()) : nullptr;
}
// The type of a store constant expression, else nullptr.
inline const core::ValueType* constant_type(const Exprs& exprs, ExprId id) {
  const model::Expr* e = store_expr(exprs, id);
  const auto* c = e ? e->as<model::Expr::Constant>() : nullptr;
  return c ? &c->type : nullptr;
}
// The table of a store constant whose type is a table with an id.
inline std::optional<TableIndex> constant_table(const Exprs& exprs, ExprId id) {
  const core::ValueType* t = constant_type(exprs, id);
  if (!t || t->kind() != core::TypeKind::Table) return std::nullopt;
  return t->table_index();
}

}  // namespace orvane::engine::pre_globals
