// The definition cases are tried in a fixed order, each ending the query or passing on.
// Stored locations are copied unchanged; paths compare by the project's path key.
#include "engine/analysis/queries/definition.hpp"

#include <algorithm>

#include "core/path_key.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/annotation_word.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/embedded_events.hpp"
#include "engine/analysis/queries/expression_strings.hpp"
#include "engine/analysis/queries/keyof_argument.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using core::ExternalLocation;
using syntax::SyntaxKind;

// Versions and functions without a place in the source carry (0, 2) and no node.
bool has_source_place(const DefNode& def) { return def.node_id || !(def.start == 0 && def.end == 2); }

// Empty both when the table lacks the field and when the field has no recorded name range. Callers
// treat the two alike and go on to other sources.
std::optional<TextRange> field_definition_range(const FileAnalysis& analysis, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(analysis, table, name);
  return field ? field->name_range : std::nullopt;
}

// A member found on a table: this file's field range, else the store's location.
std::optional<DefinitionTarget> member_location(const FileAnalysis& analysis, TableIndex table, std::string_view name) {
  if (const std::optional<TextRange> range = field_definition_range(analysis, table, name)) {
    return DefinitionTarget::local(*range);
  }
  if (const ExternalLocation* stored = shared_member_location(analysis, table, name)) {
    return DefinitionTarget::external(*stored);
  }
  return std::nullopt;
}

// The end offset is left out, so two records of one place that differ only in their end count as
// the same.
bool same_place(const ExternalLocation& a, const ExternalLocation& b) {
  return a.start == b.start && core::path_key_equal(a.path.view(), b.path.view());
}

// Case 1: a field access whose receiver's table shape records where the member is declared.
std::optional<DefinitionTarget> shape_field_definition(const FileAnalysis& analysis, TextSize offset) {
  std::vector<ExprId> scratch;
  for (const ExprId id : indexed_field_accesses_at(analysis, offset, scratch)) {
    const auto* access = analysis.expr(id).as<Expr::FieldAccess>();
    // An access whose receiver has no type, or whose type records no definition for the name, is
    // passed over; the first access that has one answers alone.
    const std::optional<core::ValueType> receiver = expr_display_type(analysis, access->receiver);
    if (!receiver) continue;
    if (const ExternalLocation* def = receiver->unwrapped().find_shape_field_def(access->name)) {
      return DefinitionTarget::external(*def);
    }
  }
  return std::nullopt;
}

// Where a shared table `table` is itself stored as the field of another shared table.
std::optional<DefinitionTarget> stored_as_field_of(const FileAnalysis& analysis, TableIndex table) {
  const PreResolvedGlobals& store = analysis.store();
  std::vector<TableIndex> holders;
  store.field_locations.for_each([&](TableIndex id, const auto&) { holders.push_back(id); });
  // Holders are sorted by index, and field names are sorted below, so a table stored under several
  // fields leads to the same one whatever order the maps are walked in.
  std::sort(holders.begin(), holders.end());
  for (const TableIndex holder : holders) {
    if (!holder.is_global()) continue;
    const StringMap<ExternalLocation>* locations = store.field_locations.get(holder);
    if (!locations) continue;
    std::vector<std::string_view> names;
    for (const auto& [name, field] : analysis.table(holder).fields) {
      // The field's type must be the table itself. A union that contains the table, or a wrapper
      // around it, does not count as storing it.
      if (field.ty && field.ty->kind() == core::TypeKind::Table && field.ty->table_index() == table) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    for (const std::string_view name : names) {
      // A matching field without a recorded location does not end the search; the next name, and
      // then the next holder, is tried.
      if (const auto it = locations->find(name); it != locations->end()) return DefinitionTarget::external(it->second);
    }
  }
  return std::nullopt;
}

// Case 2: the member a name targets. None passes on to the later cases.
std::optional<std::vector<DefinitionTarget>> member_definition(const FileAnalysis& analysis, const NameTarget& target) {
  const TableIndex t = target.owner;
  const std::string_view n = target.name;
  // A table of this file answers with the field's own name range at once. For a global table the
  // value expression below is asked first, and fields this file adds are looked at later.
  if (!t.is_global()) {
    if (const std::optional<TextRange> range = field_definition_range(analysis, t, n)) {
      return std::vector<DefinitionTarget>{DefinitionTarget::local(*range)};
    }
  }
  const std::optional<DefinitionTarget> d = expression_definition(analysis, target.value_expr);
  if (!d) {
    // The value expression led nowhere, so the member's stored location is tried, for local and
    // global tables alike. After that a local table has no sources left and passes on.
    if (const ExternalLocation* stored = shared_member_location(analysis, t, n)) {
      return std::vector<DefinitionTarget>{DefinitionTarget::external(*stored)};
    }
    if (!t.is_global()) return std::nullopt;
    // The table comes before its direct parents, so its own added field wins over one added to a
    // parent.
    std::vector<TableIndex> owners{t};
    for (const TableIndex p : analysis.table(t).parents) owners.push_back(p);
    for (const TableIndex owner : owners) {
      const auto overlay = analysis.field_overlay.find(owner);
      if (overlay == analysis.field_overlay.end()) continue;
      const FieldInfo* added = overlay->second.find(n);
      if (!added) continue;
      if (added->name_range) return std::vector<DefinitionTarget>{DefinitionTarget::local(*added->name_range)};
      // The nearest owner that holds the name settles the search. If its field has no range,
      // farther parents are not asked, and the lookup falls to the place where the table itself is
      // stored.
      break;
    }
    if (std::optional<DefinitionTarget> holder = stored_as_field_of(analysis, t)) {
      return std::vector<DefinitionTarget>{std::move(*holder)};
    }
    return std::nullopt;
  }
  // A function may be defined at several places in the workspace, so a function literal gets its
  // listed sites after the first target. A value that is a symbol reference keeps its single
  // target.
  std::vector<DefinitionTarget> out{*d};
  const auto* literal = analysis.expr(target.value_expr).as<Expr::FunctionLiteral>();
  if (!literal) return out;
  const auto& sites = analysis.store().workspace_function_sites;
  const auto listed = sites.find(literal->function);
  if (listed == sites.end()) return out;
  for (const ExternalLocation& location : listed->second) {
    const bool seen = std::any_of(out.begin(), out.end(), [&](const DefinitionTarget& t2) {
      const auto* e = t2.as_external();
      // as_external gives null for a local target, which the first entry may be, so the pointer is
      // tested before its location is compared.
      return e && same_place(e->location, location);
    });
    if (!seen) out.push_back(DefinitionTarget::external(location));
  }
  return out;
}

// These words can stand where an identifier could inside an embedded expression. The caller skips
// the member lookup for them, so a field that happens to be called `not` is not reported, and then
// goes on to the other string sources.
bool is_operator_word(std::string_view word) {
  return word == "or" || word == "and" || word == "not" || word == "nil" || word == "true" || word == "false";
}

// Case 5: strings (embedded identifiers, member-naming arguments, event names) and
// annotation words, for an offset on no symbol.
std::vector<DefinitionTarget> string_or_annotation_definition(const FileAnalysis& analysis,
                                                              const syntax::SyntaxTree& tree, TextSize offset) {
  if (const std::optional<ExpressionStringSite> site = expression_string_at(analysis, tree, offset)) {
    if (const std::optional<EmbeddedWord> word = identifier_bounds_at(*site, offset)) {
      if (!is_operator_word(word->word)) {
        // Tables are tried in their listed order and the first that has the member returns at
        // once, before the argument and event lookups below.
        for (const TableIndex table : site->tables) {
          if (std::optional<DefinitionTarget> found = member_location(analysis, table, word->word)) return {*found};
        }
      }
    }
  }
  std::vector<DefinitionTarget> out;
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (!at.is_none() && at.left.kind() == SyntaxKind::String) {
    const std::string_view text = at.left.text();
    // Only literals in single or double quotes are taken as member-naming arguments; a
    // long-bracket string such as `[[name]]` is left out.
    if (!text.empty() && (text.front() == '\'' || text.front() == '"')) {
      if (const std::optional<KeyofArgument> arg = keyof_argument_at(analysis, tree, at.left.index())) {
        if (std::optional<DefinitionTarget> found = member_location(analysis, arg->table, arg->key)) {
          out.push_back(std::move(*found));
        }
      }
    }
  }
  // An event found as a call argument takes precedence over an event name embedded in the string.
  // Its location is added to `out` without clearing it, so a string that names both a member and
  // an event yields two targets, the member first.
  std::optional<EmbeddedEvent> event = event_argument_at(analysis, tree, offset);
  if (!event) event = embedded_event_name_at(analysis, tree, offset);
  if (event) {
    const auto& events = analysis.store().event_locations;
    if (const auto type = events.find(event->event_type); type != events.end()) {
      if (const auto name = type->second.find(event->event_name); name != type->second.end()) {
        out.push_back(DefinitionTarget::external(name->second));
      }
    }
  }
  // Annotation words are the last resort, read only when no string source gave a target.
  if (!out.empty()) return out;
  if (const std::optional<std::string> word = annotation_word_at(tree, offset)) {
    std::vector<DefinitionTarget> classes = class_definitions(analysis, *word);
    // Aliases are consulted only if no class of that name has a location, so a class hides an
    // alias of the same name.
    return classes.empty() ? alias_definitions(analysis, *word) : classes;
  }
  return {};
}

// Shared by classes and aliases, which differ only in the maps they pass in. The file's own
// declaration comes first, and its start offset goes on to append_external_locations, which leaves
// out stored entries with that start. If the file declares no such name, own_start stays empty and
// nothing is filtered by start.
std::vector<DefinitionTarget> declared_name_definitions(const FileAnalysis& analysis, std::string_view name,
                                                        const StringMap<TextRange>& own,
                                                        const ExternalLocation* stored,
                                                        std::span<const ExternalLocation> workspace) {
  std::vector<DefinitionTarget> out;
  std::optional<TextSize> own_start;
  if (const auto it = own.find(name); it != own.end()) {
    out.push_back(DefinitionTarget::local(it->second));
    own_start = it->second.start;
  }
  std::vector<DefinitionTarget> external = append_external_locations(stored, workspace, own_start);
  out.insert(out.end(), std::make_move_iterator(external.begin()), std::make_move_iterator(external.end()));
  return out;
}

}  // namespace

// Follows symbol references and function literals; other expressions give none, which
// member_definition takes as a signal to try stored locations. In both cases the index decides the
// source: a local one is answered from this file's own definition, a global one from the store,
// where a missing entry also gives none.
std::optional<DefinitionTarget> expression_definition(const FileAnalysis& analysis, ExprId expr) {
  const Expr& e = analysis.expr(expr);
  if (const auto* ref = e.as<Expr::SymbolRef>()) {
    if (!ref->symbol.is_global()) {
      const Symbol& symbol = analysis.symbol(ref->symbol);
      // Tested first because front() on an empty vector is undefined. The first version is used
      // whatever the offset, since this function is given none; definition_at picks the version by
      // offset for plain names.
      if (symbol.versions.empty()) return std::nullopt;
      const DefNode& def = symbol.versions.front().def;
      return DefinitionTarget::local(TextRange{def.start, def.end});
    }
    const ExternalLocation* stored = analysis.store().symbol_locations.get(ref->symbol);
    return stored ? std::optional<DefinitionTarget>(DefinitionTarget::external(*stored)) : std::nullopt;
  }
  if (const auto* literal = e.as<Expr::FunctionLiteral>()) {
    if (!literal->function.is_global()) {
      const DefNode& def = analysis.function(literal->function).def_node;
      return DefinitionTarget::local(TextRange{def.start, def.end});
    }
    const ExternalLocation* stored = analysis.store().function_locations.get(literal->function);
    return stored ? std::optional<DefinitionTarget>(DefinitionTarget::external(*stored)) : std::nullopt;
  }
  return std::nullopt;
}

// The order of the steps matters, as most of them return as soon as they match. Recorded shapes
// come first, then members, constructor keys, symbols, and last strings and annotation words. Only
// a member lookup that finds nothing lets the query continue to the checks below it.
std::vector<DefinitionTarget> definition_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                            TextSize offset) {
  if (std::optional<DefinitionTarget> shaped = shape_field_definition(analysis, offset)) return {*shaped};
  if (const std::optional<NameTarget> target = ident_at_offset(analysis, tree, offset)) {
    if (std::optional<std::vector<DefinitionTarget>> found = member_definition(analysis, *target)) return *found;
  }
  // A member name still unresolved here ends with no result. Without this stop it would go on to
  // the symbol and string lookups, which are meant for other positions. Accesses through the
  // global table are let through, because their names can be resolved as symbols.
  if (is_member_name_at(tree, offset) && !is_global_table_access_at(analysis, tree, offset)) return {};
  // A key written in a constructor is its own definition, so the answer is the range of the token
  // at the offset.
  if (constructor_field_at(analysis, tree, offset)) {
    const syntax::TokenAtOffset at = tree.token_at_offset(offset);
    return {DefinitionTarget::local(at.left.text_range())};
  }
  const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset);
  if (!name) return string_or_annotation_definition(analysis, tree, offset);
  if (!name->symbol.is_global()) {
    const Symbol& symbol = analysis.symbol(name->symbol);
    const SymbolVersion* version = version_at_offset(analysis, name->symbol, name->start);
    // If no version applies at this position, the symbol's first version stands in. A version from
    // (0, 2) without a node is then refused, while one from (0, 5) is accepted even without a
    // node.
    if (!version && !symbol.versions.empty()) version = &symbol.versions.front();
    if (!version || !has_source_place(version->def)) return {};
    return {DefinitionTarget::local(TextRange{version->def.start, version->def.end})};
  }
  const PreResolvedGlobals& store = analysis.store();
  const ExternalLocation* primary = store.symbol_locations.get(name->symbol);
  const std::string* symbol_name = analysis.symbol(name->symbol).name.text();
  const std::span<const ExternalLocation> sites =
      symbol_name ? store.global_sites(*symbol_name) : std::span<const ExternalLocation>{};
  // A global name can be assigned in several files: the symbol's stored location leads and the
  // other sites of that name follow. The empty own_start means that no site is dropped for its
  // start offset. A symbol without a text name has no sites to add.
  return append_external_locations(primary, sites, std::nullopt);
}

std::vector<DefinitionTarget> type_definition_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                 TextSize offset) {
  // Unlike in definition_at, a member name is settled here: if neither the value expression nor
  // the field has a type, the result is empty and no later lookup is tried.
  if (const std::optional<NameTarget> target = ident_at_offset(analysis, tree, offset)) {
    std::optional<core::ValueType> type = expr_display_type(analysis, target->value_expr);
    if (!type) {
      // The field's recorded type is a fallback for a value expression that has no type to
      // display.
      const FieldInfo* field = find_field(analysis, target->owner, target->name);
      if (field && field->ty) type = field->ty;
    }
    return type ? type_definition_targets(analysis, *type) : std::vector<DefinitionTarget>{};
  }
  if (is_member_name_at(tree, offset) && !is_global_table_access_at(analysis, tree, offset)) return {};
  const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset);
  if (!name) return {};
  // The name's start is passed along with the symbol, so the type is asked for at this use and not
  // for the symbol as a whole.
  const core::ValueType* type = symbol_type_at(analysis, name->symbol, name->start);
  return type ? type_definition_targets(analysis, *type) : std::vector<DefinitionTarget>{};
}

std::vector<DefinitionTarget> class_definitions(const FileAnalysis& analysis, std::string_view name) {
  const PreResolvedGlobals& store = analysis.store();
  // Joins three sources: this file's declarations, the store's primary location for the name, and
  // the store's list of sites for it.
  return declared_name_definitions(analysis, name, analysis.class_locations, store.class_locations.lookup(name),
                                   store.class_sites(name));
}

std::vector<DefinitionTarget> alias_definitions(const FileAnalysis& analysis, std::string_view name) {
  const PreResolvedGlobals& store = analysis.store();
  const auto stored = store.alias_locations.find(name);
  return declared_name_definitions(analysis, name, analysis.alias_locations,
                                   stored == store.alias_locations.end() ? nullptr : &stored->second,
                                   store.alias_sites(name));
}

std::vector<DefinitionTarget> type_definition_targets(const FileAnalysis& analysis, const core::ValueType& type) {
  // Secret and CaseInsensitive wrappers may be nested, so they are peeled off until another kind
  // appears; a wrapped class leads to the same place as the bare one.
  const core::ValueType* t = &type;
  while (t->kind() == core::TypeKind::Secret || t->kind() == core::TypeKind::CaseInsensitive) t = &t->inner();
  switch (t->kind()) {
    case core::TypeKind::Union:
    case core::TypeKind::Intersection:
      // The first member that leads somewhere answers for the whole type, and later ones are not
      // visited. In `string | Foo | Bar`, string gives nothing, Foo's locations are returned and
      // Bar is left out. Members are resolved recursively, so nested unions and wrapped members
      // work too.
      for (const core::ValueType& member : t->members()) {
        std::vector<DefinitionTarget> found = type_definition_targets(analysis, member);
        if (!found.empty()) return found;
      }
      return {};
    case core::TypeKind::Table: {
      // A table type without an index, or whose table has no name, belongs to no declared class,
      // so there is no place to go to.
      if (!t->table_index()) return {};
      const std::optional<std::string>& name = analysis.table(*t->table_index()).name;
      return name ? class_definitions(analysis, *name) : std::vector<DefinitionTarget>{};
    }
    case core::TypeKind::OpaqueAlias:
      return alias_definitions(analysis, t->text());
    default:
      return {};
  }
}

std::vector<DefinitionTarget> append_external_locations(const ExternalLocation* primary,
                                                        std::span<const ExternalLocation> list,
                                                        std::optional<TextSize> own_start) {
  std::vector<DefinitionTarget> out;
  // The primary goes in first, which keeps it in front and makes the loop drop a listed entry for
  // the same place. With own_start 40, a primary at 40 and listed starts 40, 90 and 90 in one
  // file, only one target at 90 remains.
  if (primary && !(own_start && *own_start == primary->start)) out.push_back(DefinitionTarget::external(*primary));
  for (const ExternalLocation& location : list) {
    if (own_start && *own_start == location.start) continue;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const DefinitionTarget& t) {
      // The pointer needs no null test here, unlike in member_definition, because `out` holds
      // external targets only; a local one added before this loop would break that.
      return same_place(t.as_external()->location, location);
    });
    if (!seen) out.push_back(DefinitionTarget::external(location));
  }
  return out;
}

}  // namespace orvane::engine::analysis::queries
