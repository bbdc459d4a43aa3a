// Small operations the workspace passes share.
#include "engine/pre_globals/workspace/workspace_operations.hpp"

#include <string>
#include <utility>

#include "core/path_key.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/scanned_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

namespace operations_ty = annotations::ty;
namespace operations_kinds = annotations::global_kind;
namespace operations_values = annotations::value_kind;

}  // namespace

// Looks for a Simple whose text is in `names`, seeing through NonNil, Union and Intersection at
// any depth. For a union of A and a non-nil B with `names` holding B, A is tested first, then the
// wrapper is opened and B gives true.
bool annotation_mentions_name(const annotations::AnnotationType& type, const model::StringSet& names) {
  if (names.empty()) return false;
  // A worklist instead of recursion: nested wrappers of any depth cost no stack.
  std::vector<const annotations::AnnotationType*> pending{&type};
  while (!pending.empty()) {
    const annotations::AnnotationType* current = pending.back();
    pending.pop_back();
    if (const auto* simple = current->as<operations_ty::Simple>()) {
      if (names.contains(simple->text)) return true;
    } else if (const auto* non_nil = current->as<operations_ty::NonNil>()) {
      pending.push_back(&*non_nil->inner);
    } else {
      const std::vector<annotations::AnnotationType>* members = nullptr;
      if (const auto* u = current->as<operations_ty::Union>()) members = &u->members;
      if (const auto* i = current->as<operations_ty::Intersection>()) members = &i->members;
      // Any other kind of annotation is dropped here with whatever it contains, so a name that
      // appears only inside one counts as not mentioned.
      if (!members) continue;
      // Reversed so members are tested in their written order.
      for (auto it = members->rbegin(); it != members->rend(); ++it) pending.push_back(&*it);
    }
  }
  return false;
}

namespace {

// Two locations count as the same when their starts are equal and `path_key_equal` accepts their
// paths; nothing else is compared, so the entry added first is the one that stays.
bool operations_location_held(const std::vector<core::ExternalLocation>& locations, const core::ExternalLocation& location) {
  for (const core::ExternalLocation& kept : locations) {
    if (kept.start == location.start && core::path_key_equal(kept.path, location.path)) return true;
  }
  return false;
}

}  // namespace

void push_unique_location(std::vector<core::ExternalLocation>& locations, const core::ExternalLocation& location) {
  if (!operations_location_held(locations, location)) locations.push_back(location);
}

// The argument is moved from only when it is appended; a duplicate leaves the caller's object
// untouched.
void push_unique_location(std::vector<core::ExternalLocation>& locations, core::ExternalLocation&& location) {
  if (!operations_location_held(locations, location)) locations.push_back(std::move(location));
}

// Finds methods through the fields of `old_table` whose value is a function literal, then switches
// their first parameter from the old table to the new one. The fields themselves are only read.
void retarget_self_params(WorkspaceBuilder& builder, TableIndex old_table, TableIndex new_table) {
  std::vector<FunctionIndex> methods;
  for (const auto& [name, field] : table_at(builder.tables, old_table).fields) {
    const model::Expr* expr = store_expr(builder.exprs, field.value_expr);
    if (const auto* literal = expr ? expr->as<model::Expr::FunctionLiteral>() : nullptr)
      methods.push_back(literal->function);
  }
  const core::ValueType old_type = core::ValueType::table(old_table);
  for (const FunctionIndex function : methods) {
    // Indices here carry `GLOBAL_ID_BASE`, while the builder's stores count from zero: an index of
    // base + 3 is slot 3. An index below the base must not reach this subtraction.
    const model::Function& f = builder.functions.get(function.value() - GLOBAL_ID_BASE);
    if (f.args.empty()) continue;
    const SymbolIndex self = f.args.front();
    // Write access before the test: a visited stub symbol is copied even when it keeps its type.
    model::Symbol& symbol = builder.symbols.get_mut(self.value() - GLOBAL_ID_BASE);
    if (symbol.versions.empty()) continue;
    std::optional<core::ValueType>& type = symbol.versions.front().resolved;
    // Only a first version resolved to exactly the old table changes; an unresolved parameter or
    // one of another type keeps what it has.
    if (type && *type == old_type) type = core::ValueType::table(new_table);
  }
}

std::optional<core::ValueType> resolve_in_layer(WorkspaceBuilder& builder, const annotations::AnnotationType& type) {
  StoreBuildView view = builder.build_view();
  return resolve_annotation_type(type, {}, view);
}

// Yields one site per recorded call, the initial one first, all sharing one path and text. The
// result is empty unless the declaration is a field with both an initial call offset and a source
// path.
std::vector<DefinitionSite> definition_sites(const annotations::ExternalGlobal& global, std::string_view name) {
  if (!global.working().init_call_offset || !global.source_path) return {};
  const auto* field = global.kind.as<operations_kinds::Field>();
  if (!field) return {};
  DefinitionSite site;
  if (global.working().value_source_label) {
    const std::string& own = *global.working().value_source_label;
    // A label `a#b` gives `a`; without a `#`, `find` returns `npos` and `substr` keeps the whole
    // label.
    site.text = own.substr(0, own.find('#'));
    site.text_is_explicit = true;
  } else {
    // With no label, only a field assigned a function call has sites, and `name` serves as their
    // text.
    if (!field->value.as<operations_values::FunctionCall>()) return {};
    site.text = std::string(name);
  }
  site.path = global.source_path->string();
  std::vector<DefinitionSite> sites;
  sites.reserve(1 + global.working().further_call_offsets.size());
  // One `site` object is reused, which works because `push_back` copies it: an initial offset of
  // 40 and further ones of 75 and 90 give three sites in that order.
  site.offset = *global.working().init_call_offset;
  sites.push_back(site);
  for (const syntax::TextSize offset : global.working().further_call_offsets) {
    site.offset = offset;
    sites.push_back(site);
  }
  return sites;
}

}  // namespace orvane::engine::pre_globals::workspace
