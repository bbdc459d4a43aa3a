// Merging tables into the class tables they stand for, and file tables linked onto
// stub tables.
#include "engine/analysis/ir/table_merging.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {

namespace {

// Combines field records of tables that stand for the same thing. `merge_table_fields_into` folds
// one file table into another and settles clashes by what the target declares. `LinkWalk` leaves
// the stub tables themselves alone and writes the file's changes to the overlay, recursing from
// `link` through `link_field` into nested tables. `queue_shared_table_link` both stores a link for
// later and performs it immediately in overwrite mode.
bool expr_is(const AnalysisData& data, ExprId id, ExprKind kind) { return data.expr(id).kind() == kind; }

bool is_table_without_id(const std::optional<core::ValueType>& type) {
  return type && type->is(core::TypeKind::Table) && !type->table_index();
}
bool is_function_without_id(const std::optional<core::ValueType>& type) {
  return type && type->is(core::TypeKind::Function) && !type->function_index();
}

// The existing field takes the source's record, keeping its own visibility.
void replace_keeping_visibility(FieldInfo& existing, const FieldInfo& incoming) {
  const std::uint8_t visibility = existing.visibility;
  existing = incoming;
  existing.visibility = visibility;
}

// `texts` is the string or the number map of the file.
template <class TextMap>
void copy_literal_text(TextMap& texts, ExprId from, ExprId to) {
  const auto it = texts.find(from);
  if (it == texts.end()) return;
  // The text is copied out first, so nothing refers into the map while the insert may grow it.
  std::string text = it->second;
  texts.insert_or_assign(to, std::move(text));
}

// The stub value's constant is `any`: a field the stubs leave untyped.
bool value_is_any_constant(const AnalysisData& data, ExprId value) {
  const auto* constant = data.expr(value).as<Expr::Constant>();
  return constant && constant->type.is(core::TypeKind::Any);
}

struct LinkWalk {
  AnalysisContext& ctx;
  bool overwrite;
  bool untyped;
  IdPairSet<TableIndex, TableIndex> visited;

  bool link(TableIndex stub, ExprId value, std::uint32_t depth) {
    return platform::grow_stack([&] { return link_step(stub, value, depth); });
  }

  bool link_step(TableIndex stub, ExprId value, std::uint32_t depth) {
    // Depths 0 to 16 are linked; a table reached at depth 17 ends the branch.
    if (!stub.is_global() || depth > 16) return depth > 16;
    // Stub tables that carry a name are left unlinked, as are values that have no table or whose
    // table is itself global.
    if (ctx.table(stub).name) return false;
    const std::optional<TableIndex> local = expr_table_id(ctx, value, false);
    if (!local || local->is_global()) return false;
    if (!visited.insert({stub, *local}).second) return false;
    // `try_emplace` keeps the first link, so a file table that reaches a second stub stays mapped
    // to the first, though its fields are still linked onto both.
    ctx.ir.stub_table_links.try_emplace(*local, stub);
    // Copied: the overlay and table list may grow while the fields are linked.
    const std::vector<std::pair<std::string, FieldInfo>> fields(ctx.table(*local).fields.begin(),
                                                                ctx.table(*local).fields.end());
    for (const auto& [name, field] : fields) link_field(stub, name, field, depth);
    return false;
  }

  void link_field(TableIndex stub, const std::string& name, const FieldInfo& field, std::uint32_t depth) {
    const ExprId value = field.value_expr;
    const bool present = overlay_field(ctx, stub, name) != nullptr;
    if (expr_is(ctx, value, ExprKind::FunctionLiteral)) {
      if (!present || overwrite) set_overlay_field(ctx, stub, name, field);
      return;
    }
    const FieldInfo* own = ctx.table(stub).fields.find(name);
    if (!own) {
      // A non-function field the stub lacks is added only in a pass without `overwrite`. The
      // overwriting pass skips it, so such fields depend on the other mode being run.
      if (!overwrite && !present) set_overlay_field(ctx, stub, name, field);
      return;
    }
    const FieldInfo stub_field = *own;
    const bool untyped_stub = untyped && !stub_field.ty && value_is_any_constant(ctx, stub_field.value_expr);
    const bool candidate = overwrite && !stub_field.description && !field.ty &&
                           ctx.store().deferred_value_exprs.contains(stub_field.value_expr);
    // When the stub's value is deferred, has no description and the file gives no type, the
    // overlay gets a reduced record: the file's value becomes the sole entry of `other_exprs`, and
    // the annotation is dropped.
    if (candidate && !present && !untyped_stub) {
      FieldInfo reduced = field;
      reduced.other_exprs = {value};
      reduced.annotation.reset();
      reduced.ty.reset();
      set_overlay_field(ctx, stub, name, std::move(reduced));
      return;
    }
    // The declared type's table is preferred over the table of the stub's value. Once either
    // exists, the field is handled by recursion alone and the parent's overlay gets no entry for
    // it.
    std::optional<TableIndex> nested = stub_field.ty ? stub_field.ty->table_index() : std::nullopt;
    if (!nested) nested = expr_table_id(ctx, stub_field.value_expr, false);
    if (nested) {
      link(*nested, value, depth + 1);
      return;
    }
    // A stub field that is neither nested nor untyped keeps its record: a stub `count` typed as
    // number is not replaced by a file's `count = 5`.
    if (untyped_stub && !present) set_overlay_field(ctx, stub, name, field);
  }
};

}  // namespace

void merge_table_fields_into(AnalysisContext& ctx, TableIndex target, TableIndex source) {
  if (target.is_global() || source.is_global() || target == source) return;
  ctx.ir_state.merged_tables.insert_or_assign(source, target);
  // Copied: the target may be the table list's element the source's entries alias.
  const std::vector<std::pair<std::string, FieldInfo>> fields(ctx.table(source).fields.begin(),
                                                              ctx.table(source).fields.end());
  const bool declared_shape = ctx.table(target).has_declared_fields;
  for (const auto& [name, incoming] : fields) {
    TableInfo& into = ctx.table_mut(target);
    FieldInfo* existing = into.fields.find(name);
    if (!existing) {
      into.fields.insert_or_assign(name, incoming);
      continue;
    }
    // Declared fields may be overridden either because the whole target has a declared shape or
    // because this one (table, name) pair was declared.
    const bool override_field =
        declared_shape || ctx.ir_state.declared_class_fields.contains(std::pair{target, name});
    const ExprId value = incoming.value_expr;
    // A bare `table` or `function` type without an index says nothing about contents, so the
    // concrete literal's record replaces it. Types that already point at a table or function fall
    // through.
    if (override_field && expr_is(ctx, value, ExprKind::TableConstructor) && is_table_without_id(existing->ty)) {
      replace_keeping_visibility(*existing, incoming);
    } else if (override_field && expr_is(ctx, value, ExprKind::FunctionLiteral) &&
               is_function_without_id(existing->ty)) {
      replace_keeping_visibility(*existing, incoming);
    } else if (override_field && existing->ty && existing->ty->is(core::TypeKind::Any)) {
      // A field declared `any` keeps that type and takes only the new value; an empty incoming
      // `other_exprs` leaves the existing list in place.
      existing->value_expr = value;
      if (!incoming.other_exprs.empty()) existing->other_exprs = incoming.other_exprs;
    } else {
      // The existing field wins here, but its value expression inherits the literal texts. If it
      // holds expression 7 and the incoming one is 12 with the number text "5", then 7 is given
      // "5" as well.
      const ExprId kept = existing->value_expr;
      copy_literal_text(ctx.string_values, value, kept);
      copy_literal_text(ctx.number_values, value, kept);
    }
  }
}

bool link_local_table_to_shared(AnalysisContext& ctx, TableIndex stub, ExprId value, std::uint32_t depth,
                                bool overwrite, bool untyped) {
  // Each call starts with an empty visited set, so a pair linked during an earlier call is walked
  // again.
  LinkWalk walk{ctx, overwrite, untyped, {}};
  return walk.link(stub, value, depth);
}

void queue_shared_table_link(AnalysisContext& ctx, TableIndex stub, ExprId value, bool untyped) {
  // The queued entry is given only the stub and the value; `untyped` steers just the immediate
  // link below.
  ctx.ir_state.pending_stub_links.push_back(PendingStubLink{stub, value});
  link_local_table_to_shared(ctx, stub, value, 0, true, untyped);
}

}  // namespace orvane::engine::analysis::ir
