// A non-function value assigned to a field path: the value, a class declared on the
// statement, the target's annotation, and the field written into its owner table:
// a file table's own field, the file's overlay of a stub table, or a pending record.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/assignment_targets.hpp"
#include "engine/analysis/ir/field_owner_queries.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/method_self.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/ir/overlay_fields.hpp"
#include "engine/analysis/ir/table_merging.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/item_types.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;

namespace {

// What the annotation says about one target. annotated() asks for a lowered type, so an annotation
// that lowers to no type still sets `annotation`, and maybe `non_nil`, while the target is handled
// as unannotated. `text` is set only together with `type`.
struct TargetAnnotation {
  std::optional<annotations::AnnotationType> annotation;
  std::optional<std::string> text;
  std::optional<core::ValueType> type;
  bool non_nil = false;
  bool annotated() const { return type.has_value(); }
};

bool constant_of(const AnalysisData& data, ExprId expr, core::TypeKind kind) {
  const auto* constant = data.expr(expr).as<Expr::Constant>();
  return constant && constant->type.is(kind);
}

// A table type that names no particular table gives none, just as a missing or non-table type
// does.
std::optional<TableIndex> table_of_type(const std::optional<core::ValueType>& type) {
  if (!type || !type->is(core::TypeKind::Table)) return std::nullopt;
  return type->table_index();
}

// The state of one field write. assign_field_path builds it with the lowered value, then fills
// `note` and `visibility`, and only then calls two_names, three_or_more or one of the pending
// methods, which read both. It holds references to the assignment, target and context and must not
// outlive them.
struct FieldPathWrite {
  const AssignmentContext& assignment;
  const TargetRecord& target;
  AnalysisContext& ctx;
  ExprId value;
  TargetAnnotation note;
  std::uint8_t visibility = 0;
  std::optional<SymbolIndex> root_symbol;

  ScopeIndex scope() const { return assignment.site.scope; }
  const std::string& root() const { return target.path.front(); }
  const std::string& last() const { return target.path.back(); }
  bool bracket() const { return target.target.kind() == SyntaxKind::BracketAccess; }
  TextRange target_range() const { return node_range(target.target); }
  std::optional<AstExpr> value_syntax() const { return target.value; }

  // Takes the first source that gives an annotation: the trailing annotation at the target's index
  // or else the value's comment, then annotations inside a table constructor, then the type the
  // docs declare for that index.
  TargetAnnotation annotation_of(const AstExpr& syntax_value) {
    TargetAnnotation out;
    const StatementDocs& docs = assignment.docs;
    const std::size_t i = target.index;
    // A non-empty trailing list shuts out the value's comment even when it is too short: with one
    // entry and target index 1, the search goes straight on to the later sources.
    if (!docs.trailing.empty()) {
      if (i < docs.trailing.size()) out.annotation = docs.trailing[i];
    } else if (assignment.site.walk.type_comments) {
      out.annotation = annotations::annotation_type_of_comment(syntax_value.node());
    }
    if (!out.annotation && assignment.site.walk.type_comments &&
        syntax_value.kind() == AstExpr::Kind::TableConstructor)
      out.annotation = find_child_annotation_nodes(syntax_value.node());
    if (!out.annotation)
      if (const annotations::AnnotationType* declared = docs.declared_type_at(i)) out.annotation = *declared;
    if (!out.annotation) return out;
    // Set before the type is known, so a non-nil mark survives an annotation that lowers to no
    // type.
    out.non_nil = out.annotation->kind() == annotations::AnnotationKind::NonNil;
    out.type = lower_declared_annotation(ctx, *out.annotation);
    if (out.type) out.text = out.annotation->to_text();
    return out;
  }

  // An explicit visibility in the docs wins, then the one already on the file table's own field,
  // even when that is 0. Only a field new to its owner gets the prefix rule: with the option on,
  // `self._count` becomes protected, while `obj._count` stays 0.
  std::uint8_t visibility_for(std::optional<TableIndex> owner) const {
    const std::uint8_t declared = assignment.docs.block().visibility;
    if (declared != 0) return declared;
    if (owner && !owner->is_global())
      if (const FieldInfo* own = ctx.table(*owner).fields.find(last())) return own->visibility;
    if (root() == "self" && !last().empty() && ctx.implicit_protected_prefix && last().front() == '_')
      return annotations::VISIBILITY_PROTECTED;
    return 0;
  }

  // Asks the hook for the field's new flag byte without storing it. Callers with an existing field
  // read the old byte first and look the field up again afterwards, so no pointer into a field map
  // is held across the hook.
  std::uint8_t flavor_byte(TableIndex table, std::uint8_t current) {
    return narrowing_hooks(ctx).update_field_flavor_flag(ctx, table, last(), current, assignment.docs.guard_flag(),
                                                         value_syntax());
  }

  // The part that new fields share for a two-name path; type, annotation, optional mark and flag
  // byte are left to the caller.
  FieldInfo new_field() const {
    FieldInfo field;
    field.value_expr = value;
    field.name_range = target_range();
    field.visibility = visibility;
    return field;
  }

  // Writes `owner.field`, then queues a table link and records the assignment. The record
  // describes the field as it was before this write.
  void two_names(TableIndex owner) {
    const FieldInfo* found = find_field(ctx, owner, last());
    // These three must be read before the write, which can create, type or erase the field and
    // leave `found` dangling.
    const bool existed = found != nullptr;
    const bool typed_while_unannotated = found && found->ty && !note.annotated();
    const bool optional = found && found->optional;
    if (owner.is_global())
      write_shared(owner);
    else
      write_local(owner);
    table_link(owner);
    record_assignment(owner, existed, typed_while_unannotated, optional);
  }

  void write_local(TableIndex owner) {
    // One probe of the owner's index for the name: a new field is appended without another.
    FieldInfo* own = ctx.table_mut(owner).fields.find(last());
    // An own entry that is only an unchanged inherited field is dropped, so this value starts a
    // new field instead of joining the inherited one's further values.
    if (own && field_inherited_unchanged(ctx, owner, last())) {
      ctx.table_mut(owner).fields.erase(last());
      own = nullptr;
    }
    if (FieldInfo* field = own) {
      // The first value stays in value_expr and later ones queue behind it: after `t.x = 1` and
      // `t.x = 2`, the expression for 2 is in other_exprs.
      field->other_exprs.push_back(value);
      field->visibility = visibility;
      // The first type stands; a later annotation fills a field that has none but never replaces
      // one.
      if (!field->ty) {
        if (note.type) field->ty = note.type;
        if (note.text) field->signature_text = note.text;
        if (!field->annotation) field->annotation = note.annotation;
      }
      // The mark is only ever raised here; a later value without the annotation does not clear it.
      if (note.non_nil) field->optional = true;
      const std::uint8_t old = field->flag_c;
      const std::uint8_t byte = flavor_byte(owner, old);
      ctx.table_mut(owner).fields.find(last())->flag_c = byte;
      return;
    }
    FieldInfo field = new_field();
    field.ty = note.type;
    field.signature_text = note.text;
    field.annotation = note.annotation;
    field.optional = note.non_nil;
    field.flag_c = flavor_byte(owner, 0);
    // The append relies on the name being absent, which holds because the lookup found nothing or
    // the entry was erased above.
    ctx.table_mut(owner).fields.append_absent(last(), std::move(field));
  }

  // The store's declaration of the field on a stub table, as an unannotated target reads it.
  const FieldInfo* store_declaration(TableIndex owner) const {
    // Reads the store's table directly, past the file's overlay, so earlier writes of this file do
    // not show. The owner must be a store table, since its position indexes the store.
    return ctx.store().tables.get(owner.position()).fields.find(last());
  }

  // Records a write to a store table in the file's overlay; the store's own field is left as it
  // is. An existing overlay copy is updated, a value that aliases the stub extends the
  // declaration, and anything else makes a new overlay field.
  void write_shared(TableIndex owner) {
    const std::optional<SymbolIndex> symbol = root_symbol;
    // Logged ahead of the branches below, so each way out of this method has it. The root's
    // version is the one visible at this statement.
    if (symbol && !symbol->is_global())
      ctx.ir_state.shared_table_field_writes.push_back(SharedFieldWrite{
          last(), SymbolWriter{*symbol, visible_version(ctx, *symbol, scope())}, value, owner, target_range()});
    const FieldInfo* declared0 = note.annotated() ? nullptr : store_declaration(owner);
    // Two readings of the declaration are kept: the raw one decides the alias cases, while this
    // one, empty when the declaration is disregarded, supplies type and annotation.
    std::optional<FieldInfo> declared;
    if (declared0 && !disregarded(*declared0)) declared = *declared0;
    if (FieldInfo* copy = overlay_field_mut(ctx, owner, last())) {
      update_overlay_copy(owner, *copy, declared);
      return;
    }
    if (!note.annotated() && declared0) {
      // The copy keeps the declaration's type and first value; the assigned value only joins the
      // others.
      if (field_value_is_stub_alias(ctx, *declared0, value)) {
        FieldInfo copy = *declared0;
        copy.other_exprs.push_back(value);
        set_overlay_field(ctx, owner, last(), std::move(copy));
        return;
      }
      if (std::optional<FieldInfo> aliased = field_with_alias_value(ctx, *declared0, value)) {
        set_overlay_field(ctx, owner, last(), std::move(*aliased));
        return;
      }
    }
    // The assigned value becomes the field's first value here. Without an annotation it still
    // takes the declared type, so the assignment does not make the field lose what the store says
    // about it.
    FieldInfo field = new_field();
    field.flag_c = flavor_byte(owner, 0);
    if (note.annotated()) {
      field.ty = note.type;
      field.signature_text = note.text;
      field.annotation = note.annotation;
      field.optional = note.non_nil;
    } else if (declared) {
      field.ty = declared->ty;
      field.signature_text = declared->signature_text;
      field.annotation = declared->annotation;
      field.weak = declared->weak;
      // non_nil can be set although the target counts as unannotated, when its annotation lowered
      // to no type.
      field.optional = declared->optional || note.non_nil;
    } else {
      field.optional = note.non_nil;
    }
    set_overlay_field(ctx, owner, last(), std::move(field));
  }

  // A store declaration typed `any`, or a carried-over table type that a file-level
  // table value replaces, does not describe the field.
  bool disregarded(const FieldInfo& declared) const {
    if (declared.ty && declared.ty->is(core::TypeKind::Any)) return true;
    if (!declared.ty || !declared.ty->is(core::TypeKind::Table) || !declared.weak || assignment.in_function)
      return false;
    // A table type that leads to a named table is kept even when weak. Otherwise the value
    // decides: a value with a table of its own replaces the weak type, a value without one leaves
    // it in force.
    const std::optional<TableIndex> named = declared.ty->table_index();
    if (named && ctx.table(*named).name) return false;
    return expr_table_id(ctx, value, false).has_value();
  }

  // Adds a further value to the overlay's field. A type already there stays; a missing one comes
  // from the annotation, else from the store's declaration.
  void update_overlay_copy(TableIndex owner, FieldInfo& copy, const std::optional<FieldInfo>& declared) {
    copy.other_exprs.push_back(value);
    // Uses the docs' visibility alone, not the computed one, so the underscore rule does not
    // change a copy that exists.
    if (assignment.docs.block().visibility != 0) copy.visibility = assignment.docs.block().visibility;
    if (!copy.ty) {
      if (note.annotated()) {
        copy.ty = note.type;
        // A type written in an annotation is firm, while one taken from the declaration below
        // keeps the declaration's weak mark.
        copy.weak = false;
      } else if (declared) {
        copy.ty = declared->ty;
        copy.signature_text = declared->signature_text;
        copy.optional = copy.optional || declared->optional;
        copy.weak = declared->weak;
      }
      if (note.text) copy.signature_text = note.text;
      if (!copy.annotation) {
        if (note.annotation) {
          copy.annotation = note.annotation;
        } else if (declared) {
          copy.annotation = declared->annotation;
        }
      }
    }
    if (note.non_nil) copy.optional = true;
    const std::uint8_t old = copy.flag_c;
    const std::uint8_t byte = flavor_byte(owner, old);
    if (FieldInfo* again = overlay_field_mut(ctx, owner, last())) again->flag_c = byte;
  }

  // A file-level, unannotated write to a field whose declared type names a table links
  // the value's table onto it.
  void table_link(TableIndex owner) {
    if (assignment.in_function || note.annotated()) return;
    std::optional<TableIndex> linked;
    // A file table's field is looked up with the usual rules; for a store table the declaration
    // itself is asked, because the overlay written just before may already carry another type.
    if (!owner.is_global()) {
      if (const FieldInfo* field = find_field(ctx, owner, last())) linked = table_of_type(field->ty);
    } else if (const FieldInfo* declared = store_declaration(owner)) {
      linked = table_of_type(declared->ty);
      // A declaration without a type can still name a table through a constant as its value.
      if (!linked && !declared->ty)
        if (const auto* constant = ctx.expr(declared->value_expr).as<Expr::Constant>())
          linked = table_of_type(constant->type);
    }
    // The link is queued, not made here.
    if (linked) queue_shared_table_link(ctx, *linked, value, false);
  }

  // Logs the write twice, as a field write and as a field assignment with its source ranges. The
  // target must carry a value node, which is read for those ranges.
  void record_assignment(TableIndex owner, bool existed, bool typed, bool optional) {
    const std::optional<TableIndex> method_owner = assignment.site.method_owner;
    const bool is_owner = method_owner == owner;
    if (is_owner && !owner.is_global()) ctx.table_mut(owner).own_method_fields = true;
    const TextRange range = target_range();
    // The recorded value runs from the start of its untrimmed node to the end of the trimmed one.
    const TextRange value_range = trimmed_node_range(target.value->node());
    if (root_symbol && target.path.size() == 2) note_late_class_field(*root_symbol);
    record_field_write(ctx, root(), last(), owner, scope(), range, root(), value);
    ctx.ir.field_assignments.push_back(FieldAssignment{
        root_symbol, root(), last(), owner, value, scope(), assignment.site.index, range.start, range.end,
        node_range(target.value->node()).start, value_range.end, existed, typed, optional, is_owner,
        assignment.in_function, 0});
  }

  // A field set on a local declared as a class, after its value was made: the class's
  // literals need not hold it.
  void note_late_class_field(SymbolIndex root_symbol) {
    const auto declared = ctx.ir.declared_local_types.find(root_symbol);
    if (declared == ctx.ir.declared_local_types.end() || !declared->second.is(core::TypeKind::Table)) return;
    const std::optional<TableIndex> klass = declared->second.table_index();
    // Only a named class counts; the pair is a set entry of class and field name, so the local
    // itself is not kept.
    if (klass && ctx.table(*klass).name) ctx.ir.late_class_fields.emplace(*klass, last());
  }

  // Keeps a longer path whose tables are not known yet: for `a.b.c.d` the root is a, the middle
  // names are b and c, and the last is d.
  void pending_path() {
    const std::span<const std::string> middle = std::span<const std::string>(target.path).subspan(1, target.path.size() - 2);
    ctx.ir_state.pending_path_fields.push_back(
        PendingPathField{root(), {middle.begin(), middle.end()}, last(), value, scope(), bracket()});
  }

  // Keeps `root.field` for a root without a known table. The annotation and the root's version
  // visible at this statement go along, as later code could see another version; 0 stands for no
  // visible version.
  void pending_root() {
    const TextRange range = target_range();
    const TextRange value_range = trimmed_node_range(target.value->node());
    ctx.ir_state.pending_root_fields.push_back(PendingRootField{
        root(), last(), note.text, note.annotation, note.type, value, scope(),
        visible_version_by_name(ctx, root(), scope()).value_or(0), assignment.site.index, range.start, range.end,
        node_range(target.value->node()).start, value_range.end, note.non_nil, false, bracket(),
        assignment.in_function});
  }

  // The declaration takes the value as one more of its own when the value aliases it, or when it
  // says nothing at all: no type, no signature text, and a store constant of type `any`.
  bool store_field_accepts_value(const FieldInfo& declared) const {
    if (field_value_is_stub_alias(ctx, declared, value)) return true;
    return !declared.ty && !declared.signature_text && declared.value_expr.is_global() &&
           constant_of(ctx, declared.value_expr, core::TypeKind::Any);
  }

  bool method_field_accepts_value(TableIndex table, const FieldInfo& found) const {
    if (!found.weak || found.signature_text || !found.ty || !found.ty->is(core::TypeKind::Table)) return false;
    if (const std::optional<TableIndex> id = found.ty->table_index()) {
      // A file table qualifies only if it is a method owner; a store table passes without that
      // test.
      if (!id->is_global() && !ctx.table(*id).method_owner) return false;
    }
    return resolve_method_self(ctx, value, table, last());
  }

  // Follows the middle names from table to table. For `a.b.c.d`, starting at a's table, the walk
  // goes through b and c and ends with `current` as c's table and `holder` as b's, the table that
  // has the field c.
  void three_or_more(TableIndex root_table) {
    TableIndex current = root_table;
    TableIndex holder = root_table;
    const std::size_t p = target.path.size();
    for (std::size_t k = 1; k + 1 < p; ++k) {
      const FieldInfo* field = find_field(ctx, current, target.path[k]);
      const std::optional<TableIndex> next = field ? expr_table_id(ctx, field->value_expr, false) : std::nullopt;
      // One name without a field, or a field whose value has no table, defers the whole path;
      // nothing has been written by then.
      if (!next) return pending_path();
      holder = current;
      current = *next;
    }
    const std::string& second_last = target.path[p - 2];
    std::optional<SharedFieldWrite> writer;
    // The writer entry is for a named store table reached through a field whose values lead to a
    // single typed symbol version.
    if (current.is_global() && ctx.table(current).name && symbol_version_type_of(ctx, holder, second_last))
      writer = SharedFieldWrite{last(), PathWriter{second_last, holder}, value, current, target_range()};
    if (writer && !chain_has_own_field(ctx, current, last())) {
      const FieldInfo* found = find_field(ctx, current, last());
      FieldInfo* copy = overlay_field_mut(ctx, current, last());
      // chain_has_own_field does not see the overlay, so a field this file added earlier arrives
      // here. It must already hold a file value; then the new one is added and the existing field
      // stays.
      if (found && copy && has_file_value(*found)) {
        copy->other_exprs.push_back(value);
        ctx.ir_state.shared_table_field_writes.push_back(std::move(*writer));
        return;
      }
    }
    // For a store table the overlay counts as its own as well, so a field already copied there is
    // not replaced by the new one made below.
    const bool own = current.is_global()
                         ? (overlay_field(ctx, current, last()) || ctx.table(current).fields.contains(last()))
                         : ctx.table(current).fields.contains(last());
    if (!own && !chain_has_own_field(ctx, current, last())) {
      if (writer) ctx.ir_state.shared_table_field_writes.push_back(std::move(*writer));
      FieldInfo field;
      field.value_expr = value;
      field.name_range = target_range();
      if (current.is_global())
        set_overlay_field(ctx, current, last(), std::move(field));
      else
        ctx.table_mut(current).fields.insert_or_assign(last(), std::move(field));
      return;
    }
    present_in_table(current);
  }

  // Tells a field the file has assigned from one with store expressions only: a single non-global
  // expression is enough.
  bool has_file_value(const FieldInfo& field) const {
    if (!field.value_expr.is_global()) return true;
    return std::any_of(field.other_exprs.begin(), field.other_exprs.end(), [](ExprId e) { return !e.is_global(); });
  }

  // Handles a field that already exists somewhere on the chain. A file table's own field gains the
  // value; an unannotated store field gains it in the overlay if its declaration accepts it. What
  // remains is a method field, a table link, or no change.
  void present_in_table(TableIndex table) {
    if (!table.is_global()) {
      if (FieldInfo* own = ctx.table_mut(table).fields.find(last())) {
        own->other_exprs.push_back(value);
        return;
      }
    } else if (!note.annotated()) {
      if (const FieldInfo* declared = store_declaration(table); declared && store_field_accepts_value(*declared)) {
        if (FieldInfo* copy = overlay_field_mut(ctx, table, last())) {
          copy->other_exprs.push_back(value);
        } else {
          // The first value from this file copies the declaration into the overlay; later ones
          // find that copy and are appended to it.
          FieldInfo made = *declared;
          made.other_exprs.push_back(value);
          set_overlay_field(ctx, table, last(), std::move(made));
        }
        return;
      }
    }
    if (note.annotated()) return;
    const FieldInfo* found = find_field(ctx, table, last());
    if (found && method_field_accepts_value(table, *found)) {
      // The value's mixed item types are dropped before the value becomes the field's own value in
      // the overlay.
      forget_mixed_item_types_of(ctx, value);
      FieldInfo field;
      field.value_expr = value;
      field.name_range = target_range();
      set_overlay_field(ctx, table, last(), std::move(field));
      return;
    }
    // A table link comes only from file-level code; inside a function the field is left unchanged.
    if (assignment.in_function || !found) return;
    if (const std::optional<TableIndex> linked = table_of_type(found->ty))
      queue_shared_table_link(ctx, *linked, value, false);
  }
};

}  // namespace

// Lowers the value, applies a class declared on the statement, reads the annotation, finds the
// root's table and then picks the write by path length. Without a table for the root the write is
// kept as pending.
void assign_field_path(const AssignmentContext& assignment, const TargetRecord& target, const AstExpr& syntax_value,
                       std::optional<SymbolIndex> root_symbol, std::optional<ExprId>& call_base,
                       std::optional<ExprId>& value_out) {
  AnalysisContext& ctx = assignment.site.ctx;
  if (target.path.empty()) platform::invariant_stop("a field path has at least one name");
  const ScopeIndex scope = assignment.site.scope;
  FieldPathWrite write{assignment, target, ctx, lower_target_value(ctx, target, syntax_value, scope, call_base), {}, 0,
                       root_symbol};
  // Handed out before the class step below, so the caller gets the expression of the value as
  // written even when the field receives the class's table.
  value_out = write.value;
  // A class declared on the statement belongs to its first target: in `a.x, a.y = {}, {}` only a.x
  // can receive it.
  if (target.index == 0) {
    if (const std::optional<TableIndex> class_table =
            statement_class_table(ctx, assignment.docs, assignment.statement, assignment.site.tokens);
        class_table && !class_table->is_global()) {
      // The merge needs the original value, so it comes before that value is replaced by a
      // constant of the class's table.
      merge_value_into_class(ctx, *class_table, write.value);
      write.value = ctx.push_expr(Expr::Constant{core::ValueType::table(*class_table)});
    }
  }
  write.note = write.annotation_of(syntax_value);
  record_three_segment_path(ctx, target.target, target.path, write.value, scope);
  // The root's lookup at the statement still holds: lowering the value declares no name.
  const std::optional<TableIndex> owner = name_table_id_in_file(ctx, root_symbol, write.root(), scope, true);
  // Needs the owner, whose existing field may already fix the visibility, and must precede the
  // write methods that copy it into the field.
  write.visibility = write.visibility_for(owner);
  if (!owner) {
    if (target.path.size() == 2)
      write.pending_root();
    else
      write.pending_path();
    return;
  }
  if (target.path.size() == 2)
    write.two_names(*owner);
  else
    write.three_or_more(*owner);
}

}  // namespace orvane::engine::analysis::ir
