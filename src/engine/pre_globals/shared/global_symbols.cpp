// Global symbol and table operations of the pass bodies.
#include "engine/pre_globals/shared/global_symbols.hpp"

#include <utility>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/signature_functions.hpp"

namespace orvane::engine::pre_globals::shared {

using core::ValueType;
namespace kinds = annotations::global_kind;

// Appends symbols, tables and fields to the store parts passed in, and answers questions by name
// over the scanned globals and the class map. The functions keep no state of their own, so the
// caller's lists and maps must belong to the same store. Tables and fields are added only when
// their name is new, whereas each symbol request appends.
SymbolIndex push_global_symbol(Symbols& symbols, model::SymbolMap& file_scope_symbols, std::string_view name,
                               std::optional<ValueType> type) {
  // Made in its place, as a function's symbols are: the name is made once, the map's key is
  // its copy, and no record is moved in and destroyed.
  const SymbolIndex id = SymbolIndex::global(symbols.len());
  // The id was taken from the length before this append, so it names the new slot: with 5 symbols
  // stored, it is made from 5.
  model::Symbol& symbol = symbols.emplace_back();
  symbol.name = model::SymbolName::name(std::string(name));
  // A name bound earlier now leads to the new symbol; the older one stays in the list.
  file_scope_symbols.insert_or_assign(symbol.name, id);
  symbol.versions.reserve(1);
  model::SymbolVersion& version = symbol.versions.emplace_back();
  version.def = EMPTY_DEF_NODE;
  version.resolved = std::move(type);
  return id;
}

model::StringSet collect_assignable_global_names(const annotations::GlobalLists& globals) {
  // Table names are gathered in a pass of their own because a table global may come after a
  // call-result global of the same name.
  model::StringSet tables;
  for (const annotations::ExternalGlobal& g : globals)
    if (g.kind.as<kinds::Table>()) tables.insert(g.name);
  model::StringSet names;
  for (const annotations::ExternalGlobal& g : globals) {
    const auto* value = g.kind.as<kinds::Value>();
    if (!value || !g.rare().types.empty() || !value->value.as<annotations::value_kind::FunctionCall>()) continue;
    if (!tables.contains(g.name)) names.insert(g.name);
  }
  return names;
}

std::optional<TableIndex> lookup_name_id(const model::StringSet& registered, const ClassMap& classes,
                                         const Tables& tables, std::string_view name) {
  if (classes.empty() || registered.empty() || !registered.contains(name)) return std::nullopt;
  auto it = classes.find(name);
  if (it == classes.end() || !table_at(tables, it->second).name) return std::nullopt;
  return it->second;
}

TableIndex insert_table_name(NamedTables& fallback_named_tables, Tables& tables, std::string_view name) {
  if (auto it = fallback_named_tables.find(name); it != fallback_named_tables.end()) return it->second;
  const TableIndex id = push_empty_table(tables);
  // The map needs its own copy of the text, as `name` is only a view.
  fallback_named_tables.emplace(std::string(name), id);
  return id;
}

bool add_table_field(Tables& tables, Exprs& exprs, TableIndex table, std::string_view name,
                     const annotations::ExternalGlobal& member, bool implicit_protected_prefix) {
  // The first member of a name wins: a later one changes neither visibility nor flags, and leaving
  // here avoids pushing an unused constant.
  if (table_at(tables, table).fields.contains(name)) return false;
  model::FieldInfo field;
  field.value_expr = push_constant(exprs, ValueType::any());
  // A visibility other than public is taken as given, so the underscore matters only for public
  // members: `_x` becomes protected when the prefix rule is on, and `x` keeps the field's default.
  if (member.visibility != annotations::VISIBILITY_PUBLIC) {
    field.visibility = member.visibility;
  } else if (implicit_protected_prefix && name.starts_with("_")) {
    field.visibility = model::VISIBILITY_PROTECTED;
  }
  field.flag_c = member.flavor_guard.bits();
  field.optional = false;
  field.weak = true;
  table_mut(tables, table).fields.insert_or_assign(name, std::move(field));
  return true;
}

}  // namespace orvane::engine::pre_globals::shared
