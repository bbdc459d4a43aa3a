// Every type text is written under the query context of its own offset, and put in the
// comparison form unless a fixed text stands for it.
#include "engine/analysis/queries/path_accesses.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/access_paths.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/file_path_maps.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/path_sites.hpp"
#include "engine/analysis/queries/call_argument_hover.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/path_type_text.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// Builds the list of accesses in two passes that share one report object. The first pass walks the
// field-access expressions and notes the name offsets it covered; the second walks the name tokens
// and sends the remaining ones to a handler for member names, constructor keys or global names.
// Each handler works out a path outcome and a type text, then appends an entry. The element
// overrides and the read offsets have to be gathered before the passes, because the functions that
// build the texts consult them. A stable sort by offset merges the two passes at the end.
constexpr std::uint64_t kAccessTextDepth = 1;

// Holds references to the arguments of the report call, so it must not outlive that call. It is
// filled by an aggregate initialiser in declaration order, so moving a member means changing that
// initialiser too.
struct PathReport {
  const FileAnalysis& analysis;
  const syntax::SyntaxTree& tree;
  const TablePathMap& store_map;
  const DeferredGlobalType& deferred_global_type;
  PathMaps maps;
  // File table id to the element type of the map-like field type it is stored under.
  std::unordered_map<std::uint64_t, core::ValueType> element_overrides;
  // The names read, in offset order.
  std::vector<TextSize> read_sites;

  // Literals are widened first, so two places that hold different literals of one base type get
  // the same text.
  std::string shown(const core::ValueType& type) const {
    return type_to_text(analysis, type.widen_literals(), kAccessTextDepth);
  }
};

bool has_fixed_type_text(const FieldInfo& field) { return field.signature_text || field.annotation; }

// When a constructor is stored into a field declared as a map, its keys are entries of that map.
// The map's value type is therefore noted under the constructor's table id, and
// constructor_key_text uses it for every key of that table.
void collect_element_overrides(PathReport& r) {
  const FileAnalysis& a = r.analysis;
  for (std::size_t i = 0; i < a.ir.field_assignments.size(); ++i) {
    const auto& store = a.ir.field_assignments[i];
    const FieldInfo* field = find_field(a, store.table, store.field);
    if (!field || !has_fixed_type_text(*field) || !field->ty || !field->ty->is(core::TypeKind::Table)) continue;
    const std::optional<TableIndex> e = field->ty->table_index();
    if (!e) continue;
    const TableInfo& declared = a.table(*e);
    // A map-like type: its key is not a number, or its number key is written out (`table<number, T>`).
    if (!declared.key_type || !declared.value_type) continue;
    if (declared.key_type->is(core::TypeKind::Number) && !declared.is_map_type) continue;
    const std::optional<TableIndex> x = expr_table_id(a, store.value, false);
    // Global ids are left out to keep the map to this file's tables. If one table is stored into
    // several map-like fields, the last store wins.
    if (x && !x->is_global()) r.element_overrides.insert_or_assign(x->value(), *declared.value_type);
  }
}

// The expression a view or narrowing wraps, followed to what assigns.
ExprId unwrapped_assignment(const AnalysisData& a, ExprId expr) {
  // The bound ends the loop even if the wrappers form a cycle; a chain of more than 64 wrappers
  // returns the one reached so far.
  for (int guard = 0; guard < 64; ++guard) {
    const Expr& e = a.expr(expr);
    if (const auto* v = e.as<Expr::NonNilView>()) {
      expr = v->inner;
    } else if (const auto* t = e.as<Expr::TruthyView>()) {
      expr = t->inner;
    } else if (const auto* f = e.as<Expr::FalsyView>()) {
      expr = f->inner;
    } else if (const auto* c = e.as<Expr::ClassNarrow>()) {
      expr = c->inner;
    } else if (const auto* o = e.as<Expr::OverloadReturn>()) {
      expr = o->fallback;
    } else if (const auto* w = e.as<Expr::WidenWith>()) {
      expr = w->inner;
    } else if (const auto* n = e.as<Expr::NarrowExcludeType>()) {
      expr = n->inner;
    } else if (const auto* b = e.as<Expr::NarrowByType>()) {
      expr = b->inner;
    } else {
      break;
    }
  }
  return expr;
}

// An empty result means either that there is no version or that the last one has no resolved type;
// callers treat both as unknown.
std::optional<core::ValueType> last_version_type(const AnalysisData& a, SymbolIndex symbol) {
  const Symbol& s = a.symbol(symbol);
  if (s.versions.empty()) return std::nullopt;
  return s.versions.back().resolved;
}

// No own name, fields, key or element type, entries, parents or links: a `{}` that says nothing.
bool table_carries_nothing(const TableInfo& t) {
  // One parent, generic parameter or declared string is enough to keep a table from counting as
  // empty, and so from being replaced in widened_by_writer.
  return t.is_bare() && t.items.empty() && !t.extends && t.decl_strings.empty() && t.generic_params.empty();
}

// The table other files write into the global: what its last version holds, unless that is a
// table carrying nothing or one whose elements are `any`.
std::optional<TableIndex> global_writer_table(const AnalysisData& a, SymbolIndex global) {
  const std::optional<core::ValueType> type = last_version_type(a, global);
  if (!type || !type->is(core::TypeKind::Table)) return std::nullopt;
  const std::optional<TableIndex> id = type->table_index();
  if (!id) return std::nullopt;
  const TableInfo& table = a.table(*id);
  if (table_carries_nothing(table)) return std::nullopt;
  if (table.value_type && table.value_type->is(core::TypeKind::Any)) return std::nullopt;
  return id;
}

// A file's own `{}` for a global other files fill is read as the table they fill.
core::ValueType widened_by_writer(const AnalysisData& a, core::ValueType type, TableIndex writer) {
  // A table type without an index has no record to look into and counts as carrying nothing.
  const auto carries_nothing = [&](const core::ValueType& t) {
    if (!t.is(core::TypeKind::Table)) return false;
    const std::optional<TableIndex> id = t.table_index();
    return !id || table_carries_nothing(a.table(*id));
  };
  if (type.is(core::TypeKind::Union)) {
    const std::span<const core::ValueType> listed = type.members();
    // A union with no empty table goes back as it came, without being taken apart and joined
    // again.
    if (std::none_of(listed.begin(), listed.end(), carries_nothing)) return type;
    // This moves out of `type`, so `listed`, which views its members, must not be used from here
    // on.
    std::vector<core::ValueType> members = std::move(type).into_members();
    for (core::ValueType& m : members)
      if (carries_nothing(m)) m = core::ValueType::table(writer);
    return core::ValueType::union_of(std::move(members));
  }
  return carries_nothing(type) ? core::ValueType::table(writer) : std::move(type);
}

// With no assignment in this file, the type is the store's last version, or the type at the offset
// if the store does not know the name. If the file assigns the global and also reads it, the
// store's last version is used again when there is one. Otherwise the type is the union of what
// other files give and what this file assigns. The text is "?" when none of these yields a type.
std::string global_type_text(const PathReport& r, SymbolIndex s, TextSize offset) {
  const FileAnalysis& a = r.analysis;
  // The guard has to live until the return, since the type lookups and the rendering of the text
  // both depend on it.
  const QueryContextGuard guard(QueryContext::for_offset(a, offset));
  std::optional<SymbolIndex> store_symbol;
  // Without a name text or a shared store this stays empty, and the branches below fall back on
  // what the file itself knows.
  if (const std::string* name = a.symbol(s).name.text(); name && a.shared) store_symbol = store_global(*a.shared, *name);

  std::vector<std::size_t> assigning;
  // A symbol with a global id gets no entries here and so takes the branch for a name the file
  // does not assign.
  if (!s.is_global()) {
    const std::vector<SymbolVersion>& versions = a.symbol(s).versions;
    for (std::size_t i = 0; i < versions.size(); ++i) {
      if (!versions[i].source) continue;
      // Versions the analysis made (seeds, reads under narrowing) assign nothing.
      if (!a.synthetic_versions.empty() && a.synthetic_versions.contains({s, i})) continue;
      const Expr& value = a.expr(unwrapped_assignment(a, *versions[i].source));
      // A branch merge joins values instead of assigning one, and a source that refers to the
      // symbol itself hands on an earlier value. Neither makes the file an assigner of the global.
      if (value.as<Expr::BranchMerge>()) continue;
      if (const auto* ref = value.as<Expr::SymbolRef>(); ref && ref->symbol == s) continue;
      assigning.push_back(i);
    }
  }

  std::optional<core::ValueType> type;
  if (assigning.empty()) {
    if (store_symbol) {
      // Once the store knows the name its answer is final: an unresolved last version leads to
      // "?", and the type at the offset is not tried.
      type = last_version_type(a, *store_symbol);
    } else if (const core::ValueType* at = symbol_type_at(a, s, offset)) {
      type = *at;
    }
  } else {
    // The search covers the read sites of the whole file, not just `offset`, so every access to
    // one symbol takes the same branch.
    bool read_here = false;
    for (const TextSize site : r.read_sites) {
      // In `a.x` the name `x` may be spelled like a global without being one, so member names do
      // not count as reads.
      if (is_member_name_at(r.tree, site)) continue;
      const std::optional<NameAtOffset> name = symbol_at_offset(a, r.tree, site);
      if (name && name->symbol == s) {
        read_here = true;
        break;
      }
    }
    if (read_here && store_symbol) {
      // The file's own assignments are not joined in here, even if the store's last version turns
      // out to be unresolved.
      type = last_version_type(a, *store_symbol);
    } else {
      std::vector<core::ValueType> candidates;
      // An empty callback tests false, so a caller that passes none simply adds no candidate from
      // other files.
      if (store_symbol && !read_here && r.deferred_global_type) {
        if (std::optional<core::ValueType> other = r.deferred_global_type(a, *store_symbol))
          candidates.push_back(std::move(*other));
      }
      std::optional<TableIndex> writer;
      // Only a global listed among the deferred writers can have its empty tables replaced; for
      // others `writer` stays empty and the file's own types go in unchanged.
      if (store_symbol && a.shared->deferred_global_writers.contains(*store_symbol))
        writer = global_writer_table(a, *store_symbol);
      for (const std::size_t i : assigning) {
        const std::optional<core::ValueType>& resolved = a.symbol(s).versions[i].resolved;
        if (!resolved) continue;
        candidates.push_back(writer ? widened_by_writer(a, *resolved, *writer) : *resolved);
      }
      // Types that contain `any` are dropped only if a fully known one remains. Candidates `any`
      // and `number` give `number`, while `any` alone stays and is shown.
      const bool some_known = std::any_of(candidates.begin(), candidates.end(),
                                          [](const core::ValueType& t) { return !t.contains_any(); });
      if (some_known) std::erase_if(candidates, [](const core::ValueType& t) { return t.contains_any(); });
      if (!candidates.empty()) type = core::ValueType::union_of(std::move(candidates));
    }
  }
  if (!type) return "?";
  return path_type_text(r.shown(*type));
}

// The store's override-table set: tables whose fields a call argument's type stands in for.
// No store build fills it, so no owner is in it.
bool in_override_tables(const FileAnalysis& a, TableIndex owner) {
  (void)a;
  (void)owner;
  return false;
}

bool is_callable_argument_type(const core::ValueType& t) {
  return t.is(core::TypeKind::Function) || t.is(core::TypeKind::FunctionSig);
}

// An access offset is the start of a name, so between two tokens the right one is meant. With no
// token at the offset the index is 0.
std::uint32_t token_index_at(const syntax::SyntaxTree& tree, TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return 0;
  return (at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left).index();
}

// The sources are tried in a fixed order: the symbol for a bare global, the field record of the
// name, the display type of its value expression, and last the field access or field shape at the
// offset. `text` stays empty until a source answers, and "?" counts as an answer.
std::string access_type_text(const PathReport& r, TextSize offset, const PathOutcome& outcome) {
  const FileAnalysis& a = r.analysis;
  // A member access can still end at a global root with no segments. It then names the global
  // itself, so its text comes from the symbol and not from a field record.
  if (outcome.path && outcome.path->root.kind == PathRoot::Kind::Global && outcome.path->segments.empty()) {
    // The root symbols are read from scope 0, which must exist before it is indexed.
    if (a.scopes.size() == 0) return "?";
    const SymbolMap& root = a.scopes[0].symbols;
    const auto it = root.find(SymbolName::name(outcome.path->root.name));
    return it == root.end() ? "?" : global_type_text(r, it->second, offset);
  }
  const QueryContextGuard guard(QueryContext::for_offset(a, offset));
  std::optional<std::string> text;
  if (const std::optional<NameTarget> target = ident_at_offset(a, r.tree, offset)) {
    bool overridden = false;
    if (in_override_tables(a, target->owner)) {
      const std::optional<CallArgumentHover> argument = hover_call_argument(a, r.tree, offset);
      if (argument && argument->applies && !is_callable_argument_type(argument->type)) {
        text = r.shown(argument->type);
      } else {
        overridden = true;
      }
    }
    const FieldInfo* field = text ? nullptr : find_field(a, target->owner, target->name);
    if (field) {
      // A value type known at this very offset wins even over a written annotation; the field's
      // own text is used only when there is none.
      if (std::optional<core::ValueType> value = field_value_type_at(a, offset, *field)) {
        if (overridden) {
          if (std::optional<core::ValueType> shape = dot_field_shape_type(a, r.tree, token_index_at(r.tree, offset)))
            value = core::ValueType::union_of({std::move(*value), std::move(*shape)});
        }
        text = r.shown(*value);
      } else if (!has_fixed_type_text(*field) && (!field->ty || field->inferred)) {
        // The field has no written text, and its type is missing or inferred. If there is no
        // display type either, "?" is set here, which also keeps the fallbacks at the end from
        // running.
        const std::optional<core::ValueType> shown = field_display_type(a, *field);
        text = shown ? r.shown(*shown) : "?";
      } else {
        text = field_type_text(a, *field, 0);
      }
    } else if (text) {
      // The call argument's type stands for the place.
    } else if (const std::optional<core::ValueType> value = expr_display_type(a, target->value_expr)) {
      text = r.shown(*value);
    }
  }
  // Reached when the offset has no name target, or when the target has neither a field record nor
  // a value that can be shown.
  if (!text) {
    std::optional<core::ValueType> type = field_access_type_at(a, offset);
    if (!type) type = dot_field_shape_type(a, r.tree, token_index_at(r.tree, offset));
    text = type ? r.shown(*type) : "?";
  }
  return *text == "?" ? *text : path_type_text(*text);
}

// The store keeps no resolved-expression type map: no shared expression is listed in it.
bool store_lists_resolved_expr(const FileAnalysis& a, ExprId expr) {
  (void)a;
  (void)expr;
  return false;
}

// A store field that holds only a placeholder: no type and no file writes it.
bool store_field_is_unknown(const FileAnalysis& a, const FieldInfo& field) {
  // A field with a type counts as known, and so does every field when there is no shared store to
  // ask about writers.
  if (field.ty || !a.shared) return false;
  return !a.shared->expr_writer_records.contains(field.value_expr);
}

// A record shape (no key or value type) that does not list `key`, or a union with one.
bool record_shape_lacks(const core::ValueType& type, const std::string& key) {
  const auto lacks = [&](const core::ValueType& t) {
    if (!t.is(core::TypeKind::TableShape)) return false;
    const core::TableShape& shape = t.table_shape();
    // A shape with a key or value type can hold keys it does not list, so it never counts as
    // lacking one.
    if (shape.key_type || shape.value_type) return false;
    return std::none_of(shape.fields.begin(), shape.fields.end(),
                        [&](const core::TableShapeField& f) { return f.name == key; });
  };
  if (type.is(core::TypeKind::Union)) {
    const std::span<const core::ValueType> members = type.members();
    // One lacking member is enough: for the key `b`, the union `{a: number} | {b: number}` lacks
    // it through its first member.
    return std::any_of(members.begin(), members.end(), lacks);
  }
  return lacks(type);
}

// `own` is stored into a place whose declared type is a record shape without `key`.
bool shape_lacks_key(const FileAnalysis& a, TableIndex own, const std::string& key) {
  // Without links no store could match below, so the scan over all field assignments is saved.
  if (a.expr_links.empty()) return false;
  // For each store whose value is `own`, the declared type is reached through the target field's
  // value expression and the link kept for it. A store that does not settle the question is passed
  // over, so one matching store among several is enough.
  for (const auto& store : a.ir.field_assignments) {
    const std::optional<TableIndex> x = expr_table_id(a, store.value, false);
    if (!x || *x != own) continue;
    const FieldInfo* field = find_field(a, store.table, store.field);
    if (!field) continue;
    const auto link = a.expr_links.find(field->value_expr);
    if (link == a.expr_links.end() || link->second.first != 1) continue;
    const std::optional<core::ValueType> declared = expr_display_type(a, link->second.second);
    if (declared && record_shape_lacks(*declared, key)) return true;
  }
  return false;
}

// False also covers a missing field and a field without a display type, so a caller that needs a
// typed field has to test for that separately.
bool shows_any(const FileAnalysis& a, const FieldInfo* field) {
  if (!field) return false;
  const std::optional<core::ValueType> shown = field_display_type(a, *field);
  return shown && shown->is(core::TypeKind::Any);
}

// The field record a constructor key's text comes from, first match: the field of the table
// `own` stands for, the class's declared field, a linked table's, the store class's.
const FieldInfo* chosen_key_field(const PathReport& r, TableIndex own, const std::string& key,
                                  const FieldInfo* declared, const std::vector<TableIndex>& tables) {
  const FileAnalysis& a = r.analysis;
  const FieldInfo* field = nullptr;
  if (const auto it = a.table_redirects.find(own); it != a.table_redirects.end()) {
    const FieldInfo* redirected = find_field(a, it->second, key);
    if (redirected && redirected->value_expr.is_global() && store_lists_resolved_expr(a, redirected->value_expr))
      field = redirected;
  }
  if (!field) field = declared;
  if (!field) {
    for (const TableIndex t : tables) {
      // `own` is skipped because its field is the caller's fallback, and a null result is what
      // asks for it.
      if (t == own) continue;
      if (const FieldInfo* linked = find_field(a, t, key)) {
        // The first linked table that lists the key ends the search. If its field is unknown, the
        // later tables are still not asked.
        if (!store_field_is_unknown(a, *linked)) field = linked;
        break;
      }
    }
  }
  // The name is dereferenced in the class lookup that follows, so this test must come before it.
  // Merged tables do not consult the store's class.
  if (!field && a.table(own).name && !a.merged_tables.contains(own) && a.shared) {
    if (const auto it = a.shared->classes.find(*a.table(own).name); it != a.shared->classes.end()) {
      const FieldInfo* from_class = find_field(a, it->second, key);
      if (from_class && !store_field_is_unknown(a, *from_class)) field = from_class;
    }
  }
  // A shared value resolved to `any` gives way to a typed own field.
  if (field && field->value_expr.is_global() && store_lists_resolved_expr(a, field->value_expr) && shows_any(a, field)) {
    const FieldInfo* own_field = find_field(a, own, key);
    if (own_field && !shows_any(a, own_field) && field_display_type(a, *own_field)) field = nullptr;
  }
  // Null tells constructor_key_text to use the table's own field, and only then does it check for
  // a declared shape that lacks the key.
  return field;
}

std::string constructor_key_text(const PathReport& r, TableIndex own, const std::string& key, const FieldInfo* declared,
                                 const std::vector<TableIndex>& tables) {
  const FileAnalysis& a = r.analysis;
  // An override replaces every field lookup. The type is rendered directly and not through
  // shown(), so literals in a declared element type are kept: a map to `"a" | "b"` does not turn
  // into a map to `string`.
  if (const auto it = r.element_overrides.find(own.value()); it != r.element_overrides.end())
    return path_type_text(type_to_text(a, it->second, kAccessTextDepth));
  const FieldInfo* field = chosen_key_field(r, own, key, declared, tables);
  // Has to be taken before the next line fills `field`, or the own field could no longer be told
  // from a chosen one.
  const bool own_field = !field;
  if (!field) field = find_field(a, own, key);
  // The table does not list the key at all, which is reported differently from a field whose type
  // is unknown.
  if (!field) return "<none>";
  const std::optional<core::ValueType> shown = field_display_type(a, *field);
  // The name of a type variable has a meaning only inside its generic declaration, so it is not
  // shown.
  if (shown && shown->is(core::TypeKind::TypeVariable)) return "any";
  if (own_field && shape_lacks_key(a, own, key)) {
    std::vector<core::ValueType> members;
    if (shown) members.push_back(shown->widen_literals());
    // The declared shape does not promise this key, so nil is added: an own value of type `number`
    // reads as `number?`, and an own field without a display type reads as `nil`.
    members.push_back(core::ValueType::nil());
    return path_type_text(type_to_text(a, core::ValueType::union_of(std::move(members)), kAccessTextDepth));
  }
  return path_type_text(field_type_text(a, *field, 0));
}

// Several expressions can stand for the same name in the source; the first in expression order
// makes the entry and the rest are skipped. All entries made here are reads.
void field_reads(PathReport& r, std::unordered_set<TextSize>& covered, std::vector<PathAccess>& out) {
  const FileAnalysis& a = r.analysis;
  for (std::size_t i = 0; i < a.exprs.size(); ++i) {
    const auto* access = a.exprs[i].as<Expr::FieldAccess>();
    // The insert stands last in the condition, so an expression without a name range marks nothing
    // as covered. A marked offset is not visited again by the token pass.
    if (!access || !access->name_range || !covered.insert(access->name_range->start).second) continue;
    const TextSize start = access->name_range->start;
    // The receiver's own path is preferred, and the owner found at the name's offset is the second
    // choice. With neither, the receiver's display type is used to explain why there is no path.
    std::optional<AccessPath> receiver = expr_path(a, access->receiver, r.maps, 0);
    receiver = expr_path_or_type_table(a, access->receiver, r.maps, std::move(receiver));
    PathOutcome outcome;
    if (receiver) {
      outcome = child_path(a, std::move(*receiver), access->name, r.maps);
    } else if (std::optional<AccessPath> owner = ident_owner_path(a, r.tree, start, r.maps).first) {
      outcome = child_path(a, std::move(*owner), access->name, r.maps);
    } else {
      outcome = PathOutcome::none(no_path_reason(a, expr_display_type(a, access->receiver)));
    }
    // The text must be built before the built-in root is dropped, since access_type_text looks at
    // the path to recognise a bare global. The member handler keeps the same order.
    std::string text = access_type_text(r, start, outcome);
    if (outcome.path) outcome = drop_builtin_global_root(a, std::move(outcome));
    out.push_back({std::move(outcome), std::move(text), start, false});
  }
}

void member_name_access(const PathReport& r, const syntax::SyntaxToken& token, std::vector<PathAccess>& out) {
  const FileAnalysis& a = r.analysis;
  const TextSize start = token.text_range().start;
  const syntax::SyntaxNode node = token.parent();
  std::optional<syntax::SyntaxToken> last_name;
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_token() && child.as_token().kind() == SyntaxKind::Name) last_name = child.as_token();
  const std::optional<syntax::SyntaxNode> parent = node.parent();
  // Only the last name of a node is written, and only in a function definition or a variable list.
  // In `function a.b.c()` the name `c` is a write and `b` is a read.
  const bool is_write = last_name && *last_name == token && parent &&
                        (parent->kind() == SyntaxKind::FunctionDefinition || parent->kind() == SyntaxKind::VariableList);
  const std::string name(token.text());
  PathOutcome outcome;
  if (std::optional<AccessPath> receiver = member_receiver_path(a, r.tree, node.index(), token.index(), r.maps)) {
    outcome = child_path(a, std::move(*receiver), name, r.maps);
  } else {
    auto [owner_path, owner] = ident_owner_path(a, r.tree, start, r.maps);
    if (owner_path) {
      outcome = child_path(a, std::move(*owner_path), name, r.maps);
    } else {
      // An owner table without a path is still useful, because its type goes into the reason. With
      // no owner the reason is worked out from an empty type.
      std::optional<core::ValueType> owner_type;
      if (owner) owner_type = core::ValueType::table(*owner);
      outcome = PathOutcome::none(no_path_reason(a, owner_type));
    }
  }
  std::string text = access_type_text(r, start, outcome);
  if (outcome.path) outcome = drop_builtin_global_root(a, std::move(outcome));
  out.push_back({std::move(outcome), std::move(text), start, is_write});
}

void constructor_key_access(const PathReport& r, const syntax::SyntaxToken& token, std::vector<PathAccess>& out) {
  const FileAnalysis& a = r.analysis;
  const std::vector<TableIndex> tables = tables_of_constructor_key(a, r.tree, token.index());
  if (tables.empty()) return;
  // The constructor's own table comes last in the list, so the loop below tries the other tables
  // for a path before it. The first one that has a path wins.
  const TableIndex own = tables.back();
  const TextSize start = token.text_range().start;
  const std::string key(token.text());
  std::optional<AccessPath> owner_path;
  for (const TableIndex t : tables) {
    if ((owner_path = table_path(a, t, r.maps))) break;
  }
  PathOutcome outcome;
  const FieldInfo* declared = nullptr;
  if (!owner_path) {
    outcome = PathOutcome::none(no_path_reason(a, core::ValueType::table(own)));
  } else {
    // Has to run while `owner_path` is still whole; it is moved into child_path further down.
    const std::optional<TableIndex> shared = canonical_shared_path(a, *owner_path, r.store_map).second;
    if (shared && a.shared) {
      const std::optional<std::string>& class_name = a.table(*shared).name;
      const auto& declared_fields = a.shared->declared_class_fields.get();
      // A key that the shared table holds but the class does not declare leaves `declared` null,
      // and chosen_key_field then goes on to the linked tables.
      if (class_name) {
        if (const auto it = declared_fields.find(*class_name); it != declared_fields.end() && it->second.contains(key))
          declared = find_field(a, *shared, key);
      }
    }
    outcome = drop_builtin_global_root(a, child_path(a, std::move(*owner_path), key, r.maps));
  }
  std::string text;
  {
    // Unlike access_type_text, constructor_key_text sets no query context of its own, so it must
    // be called under this guard.
    const QueryContextGuard guard(QueryContext::for_offset(a, start));
    text = constructor_key_text(r, own, key, declared, tables);
  }
  out.push_back({std::move(outcome), std::move(text), start, true});
}

void global_name_access(const PathReport& r, const syntax::SyntaxToken& token, std::vector<PathAccess>& out) {
  const FileAnalysis& a = r.analysis;
  const syntax::SyntaxNode parent = token.parent();
  bool is_write = false;
  switch (parent.kind()) {
    case SyntaxKind::FunctionDefinition:
      is_write = true;
      break;
    case SyntaxKind::DotAccess: {
      const std::optional<syntax::SyntaxNode> above = parent.parent();
      // In `function a.b()` the name `a` is read to reach the field, and `b` is what gets written.
      // Under any other parent a dotted name makes no entry here.
      if (!above || above->kind() != SyntaxKind::FunctionDefinition) return;
      break;
    }
    case SyntaxKind::NameRef: {
      const std::optional<syntax::SyntaxNode> above = parent.parent();
      // In `x = 1` the name stands in a variable list and is a write; a name reference elsewhere
      // is a read.
      is_write = above && above->kind() == SyntaxKind::VariableList;
      break;
    }
    default:
      return;
  }
  const TextSize start = token.text_range().start;
  const std::optional<NameAtOffset> name = symbol_at_offset(a, r.tree, start);
  // This is where locals drop out, since the token loop passes on every name that is neither a
  // member nor a constructor key.
  if (!name || name->name == "_" || !is_global_symbol(a, name->symbol)) return;
  std::string text = global_type_text(r, name->symbol, start);
  PathOutcome outcome = drop_builtin_global_root(a, PathOutcome::of(AccessPath{PathRoot::global(name->name), {}}));
  out.push_back({std::move(outcome), std::move(text), start, is_write});
}

}  // namespace

std::vector<PathAccess> path_accesses_report(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                             const TablePathMap& store_map,
                                             const DeferredGlobalType& deferred_global_type) {
  // Every name asks the member and field-access lookups: index them once for the report.
  const LookupIndexScope indexes(analysis);
  PathReport r{analysis, tree, store_map, deferred_global_type, file_path_maps(analysis, store_map), {}, {}};
  collect_element_overrides(r);
  // These offsets must be complete before the first text is built, since global_type_text scans
  // them to see whether the file reads a name.
  for (const PathSite& site : path_sites(analysis, tree))
    if (!site.value) r.read_sites.push_back(site.offset);

  std::vector<PathAccess> out;
  std::unordered_set<TextSize> covered;
  field_reads(r, covered, out);

  const syntax::TokenTable tokens = tree.tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const syntax::TokenData data = tokens[i];
    // A covered name already has its entry from field_reads, and a second one would report the
    // same access twice.
    if (data.kind != SyntaxKind::Name || covered.contains(data.start)) continue;
    // The start of a name can also be the end of the token before it. In `a.b` offset 2 lies
    // between `.` and `b`, and the right token is the name.
    const syntax::TokenAtOffset at = tree.token_at_offset(data.start);
    if (at.is_none()) continue;
    const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
    if (token.kind() != SyntaxKind::Name) continue;
    if (is_member_name_at(tree, data.start)) {
      member_name_access(r, token, out);
    } else if (token.parent().kind() == SyntaxKind::Field) {
      constructor_key_access(r, token, out);
    } else {
      global_name_access(r, token, out);
    }
  }
  // Expression order need not follow the source, so the entries of the first pass may be out of
  // place among themselves as well as against the second.
  std::stable_sort(out.begin(), out.end(), [](const PathAccess& x, const PathAccess& y) { return x.offset < y.offset; });
  return out;
}

}  // namespace orvane::engine::analysis::queries
