// The member hover: global members, function members with their call-site bindings and
// other definitions, declared fields by the first rule that applies, undeclared members.
#include "engine/analysis/queries/hover_member.hpp"

#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/call_operator_text.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/generic_args.hpp"
#include "engine/analysis/queries/hover_docs.hpp"
#include "engine/analysis/queries/hover_symbol.hpp"
#include "engine/analysis/queries/hover_words.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "engine/analysis/queries/table_listing.hpp"
#include "engine/analysis/queries/type_block_text.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/type_variables.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;

namespace {

// Callers dereference both the type and its function index after this test, so it has to check the
// two together.
bool member_known_function(const std::optional<ValueType>& type) {
  return type && type->is(TypeKind::Function) && type->function_index();
}

std::string member_type_in_context(const AnalysisData& data, const ValueType& type,
                                   std::optional<TableIndex> display_table) {
  // The printer takes a range of viewing tables. It gets one entry here, which may be an empty
  // optional when the offset is in no class method.
  const std::optional<TableIndex> viewers[] = {display_table};
  return type_block_text(data, type, viewers);
}

// The type-argument list the analysis recorded for an expression; none when empty.
const std::vector<ValueType>* recorded_type_args(const AnalysisData& data, ExprId expr) {
  // The result points into the analysis data and is not owned by the caller. An empty list is
  // reported as null so that callers go on to their next source.
  const auto found = data.call_candidate_types.find(expr);
  return found != data.call_candidate_types.end() && !found->second.empty() ? &found->second : nullptr;
}

std::optional<std::vector<ValueType>> access_type_args(const AnalysisData& data, ExprId access) {
  std::optional<std::vector<ValueType>> args = generic_args_of_expr(data, access);
  // An empty list is turned into none, so that callers can treat a present value as having at
  // least one argument.
  if (args && args->empty()) args.reset();
  return args;
}

GenericBindings call_site_bindings(const AnalysisData& data, ExprId access) {
  GenericBindings bindings;
  const auto found = data.calls.callee_bindings.find(access);
  // An access without recorded bindings gives an empty set, which function_member passes on as a
  // null pointer.
  if (found == data.calls.callee_bindings.end()) return bindings;
  for (const GenericBinding& b : found->second) bindings.set(b.name, b.type);
  return bindings;
}

// An enum table, or a table standing for the enum class of its name.
bool enum_owner(const AnalysisData& data, TableIndex owner) {
  const model::TableInfo& info = data.table(owner);
  // A table that is itself an enum is accepted first. Otherwise its name is looked up among the
  // classes, since the table holding the values may be a different one from the table declared as
  // the enum.
  if (info.kind != model::TABLE_NOT_ENUM) return true;
  if (!info.name) return false;
  const TableIndex* declared = data.classes.get(*info.name);
  return declared && data.table(*declared).kind != model::TABLE_NOT_ENUM;
}

// The state of one member hover. member_hover fills in global, type, owner_name and declared and
// then calls one of the three result builders. The file, tree and target are references, so an
// instance must not outlive that call.
struct MemberWork {
  const FileAnalysis& file;
  const syntax::SyntaxTree& tree;
  const NameTarget& target;
  TextSize offset;
  std::optional<TableIndex> display_table;
  ExprId access;
  bool global = false;
  // The type chosen for the member, which may stay empty when a declared field exists.
  // function_member and undeclared_member dereference it without a check, so member_hover calls
  // them only when it is set.
  std::optional<ValueType> type;
  std::optional<std::string> owner_name;
  // Points at the field record found for the owner, or null if it declares none. field_member
  // requires it to be set.
  const FieldInfo* declared = nullptr;

  std::string_view separator() const { return target.is_method ? ":" : "."; }

  std::string qualified(const std::optional<std::string>& owner) const {
    // A global is shown by its bare name even when its owner table has a name, as is a member
    // whose owner has none.
    if (global || !owner) return target.name;
    return qualified_member_name(*owner, separator(), target.name);
  }

  HoverResult function_member() const {
    const FunctionIndex function = *type->function_index();
    // Has to stay alive while the function text is built, so that types in the signature are
    // printed in the context of this call. It also covers the other candidates' signatures below.
    const QueryContextGuard guard(QueryContext::for_call(file, function, call_expr_at_callee(file, tree, offset)));
    const std::string kind = global ? "global" : target.is_method ? "method" : "field";
    const GenericBindings bindings = call_site_bindings(file, access);
    // The bindings recorded for this access replace generics in the leading signature. An empty
    // set is passed as null, the same as having no call site.
    HoverResult out{"(" + kind + ") " +
                        function_block_text(file, function, qualified(owner_name), target.is_method,
                                            bindings.empty() ? nullptr : &bindings),
                    std::nullopt};
    // The description on the owner's field record comes first. Without one, the owner and its
    // parents are searched for a documented field of that name.
    std::optional<std::string> own = declared && declared->description ? std::optional<std::string>(*declared->description)
                                                                        : member_field_docs(file, target.owner, target.name);
    out.docs = join_docs(std::move(own), function_doc_markdown(file, function));
    // More than one candidate means the receiver can be several tables. A global stops here too,
    // as it has one definition to show.
    if (global || target.candidates.size() <= 1) return out;
    // Starts with the leading function, so a candidate that shares it, for instance by
    // inheritance, does not print the same signature again.
    std::vector<FunctionIndex> seen{function};
    for (const TableIndex candidate : target.candidates) {
      if (candidate == target.owner) continue;
      const FieldInfo* field = find_field(file, candidate, target.name);
      if (!field) continue;
      // The type comes from the field's value expression, because the access itself was typed for
      // the receiver as a whole and cannot tell the candidates apart.
      const std::optional<ValueType> other = expr_display_type(file, field->value_expr);
      if (!member_known_function(other)) continue;
      const FunctionIndex id = *other->function_index();
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      // Each further definition gets its own line, qualified with its candidate's name. No
      // bindings are passed, since those recorded for the access were applied to the leading
      // function.
      out.text += "\n(" + kind + ") " + function_block_text(file, id, qualified(file.table(candidate).name), target.is_method);
      // A rule separates the documentation of the definitions. When nothing has been collected yet
      // the text is taken as it is, so the docs never open with a rule.
      if (std::optional<std::string> docs = function_doc_markdown(file, id))
        out.docs = out.docs ? *out.docs + "\n\n---\n\n" + *docs : *docs;
    }
    return out;
  }

  // Rule d's union of the assigned values' types; none when none has one.
  std::optional<ValueType> assigned_union() const {
    const FieldValueExprs values = field_value_exprs(file, ResolvedTypeView(file.expr_type_memo), *declared);
    std::vector<ValueType> types;
    // Remembers that some assigned value had no type, so that any can be added once the whole list
    // has been read.
    bool untyped = false;
    for (const ExprId expr : values.exprs) {
      std::optional<ValueType> t = expr_display_type(file, expr);
      if (!t) {
        untyped = true;
        continue;
      }
      // Equal types are kept once, in order of first appearance, so values typed number, string,
      // number give the list number, string.
      if (std::find(types.begin(), types.end(), *t) == types.end()) types.push_back(std::move(*t));
    }
    // An untyped value widens the union only when the values are all definitions. A number and an
    // untyped definition give number and any; an any already in the list is not added twice.
    if (values.only_definitions && untyped && std::find(types.begin(), types.end(), ValueType::any()) == types.end())
      types.push_back(ValueType::any());
    if (types.empty()) return std::nullopt;
    return ValueType::union_of(std::move(types));
  }

  // The list rules d and e take: the access's, else the field's value's, else its first
  // assigned expression's that has one.
  const std::vector<ValueType>* field_type_args(std::optional<std::vector<ValueType>>& holder) const {
    // The list is stored in the caller's holder because a pointer into it is returned; a local
    // here would be gone by the time the caller reads it.
    holder = access_type_args(file, access);
    if (holder) return &*holder;
    if (const std::vector<ValueType>* args = recorded_type_args(file, declared->value_expr)) return args;
    for (const ExprId expr : declared->other_exprs)
      if (const std::vector<ValueType>* args = recorded_type_args(file, expr)) return args;
    return nullptr;
  }

  HoverResult field_member() const {
    // A target without candidates is treated as having its owner as the single one, so the member
    // context is never built from an empty list.
    const std::vector<TableIndex> owners = target.candidates.empty() ? std::vector<TableIndex>{target.owner}
                                                                     : target.candidates;
    // Set before any type text is made, because every rule below prints under this context, and
    // kept until the docs are finished.
    const QueryContextGuard guard(QueryContext::for_member_owners(file, owners, true, offset));
    const FieldInfo& field = *declared;
    std::string type_text;
    std::optional<ValueType> doc_type;
    // Rules a to c set this when they produce a text, and the later ones then stand aside. Rules d
    // and e run only if it is still false, so the order of the blocks is the order of precedence.
    bool rule_found = false;
    // a. A generic field refined at this access.
    if (field.ty && type_contains_type_variable(file, *field.ty)) {
      if (const std::optional<ExprId> at = first_field_access_at(file, offset)) {
        // The rule applies only if the type at the access differs from the declared one. An access
        // that is still generic in the same way falls through, so that a written annotation can be
        // shown instead.
        if (std::optional<ValueType> shown = expr_display_type(file, *at); shown && !(*shown == *field.ty)) {
          type_text = member_type_in_context(file, *shown, display_table);
          doc_type = std::move(shown);
          rule_found = true;
        }
      }
    }
    // b. The annotation as written.
    if (!rule_found && field.signature_text) {
      type_text = *field.signature_text;
      // An annotation that names an alias gets a second line with what the alias stands for, while
      // the first line keeps the wording of the source.
      if (field.annotation)
        if (std::optional<std::string> alias = declared_alias_text(file, *field.annotation)) type_text += "\n  = " + *alias;
      // The docs follow the member's type at the access rather than the annotation text. It may be
      // empty, and then only the field's own documentation is shown.
      doc_type = type;
      rule_found = true;
    }
    // c. Written from the record.
    if (!rule_found && field.record_display) {
      type_text = field_type_text(file, field, 0);
      doc_type = type;
      rule_found = true;
    }
    if (!rule_found) {
      // Lives outside the branches because the argument list found later may point into it.
      std::optional<std::vector<ValueType>> holder;
      bool add_args = true;
      if (!field.ty) {
        // d. Untyped: the class it holds where written, else its assigned values.
        if (std::optional<ValueType> held = field_value_type_at(file, offset, field)) {
          doc_type = std::move(held);
        } else {
          // Can be none as well, when no assigned value has a type; the text is then a question
          // mark and no type arguments are added.
          doc_type = assigned_union();
        }
        type_text = doc_type ? member_type_in_context(file, *doc_type, display_table) : "?";
      } else if (field.ty->is(TypeKind::Any) && expr_display_type(file, field.value_expr)) {
        // e. Typed.
        type_text = member_type_in_context(file, *expr_display_type(file, field.value_expr), display_table);
        // The text shows the type of the assigned value, which says more than any, while
        // documentation and type arguments still go by the declared type.
        doc_type = field.ty;
      } else if (std::optional<ValueType> shown = field_display_type(file, field)) {
        type_text = member_type_in_context(file, *shown, display_table);
        doc_type = field.ty;
      } else {
        type_text = member_type_in_context(file, *field.ty, display_table);
        doc_type = field.ty;
        // This branch applies its own arguments right below, taken from the accesses alone.
        // Leaving the flag set would run the text through generic_instance_text a second time.
        add_args = false;
        if (std::optional<std::vector<ValueType>> args = first_access_type_args())
          type_text = generic_instance_text(file, std::move(type_text), *field.ty, *args);
      }
      // Without a type there is nothing to instantiate, so the question mark of an untyped field
      // is left as it is.
      if (add_args && doc_type)
        if (const std::vector<ValueType>* args = field_type_args(holder))
          type_text = generic_instance_text(file, std::move(type_text), *doc_type, *args);
    }
    HoverResult out{"(field) " + target.name + ": " + type_text, std::nullopt};
    // The constant is appended for enum members only, so an ordinary field with a literal default
    // shows just its type.
    if (enum_owner(file, target.owner))
      if (std::optional<std::string> value = constant_value_text(file, field.value_expr)) out.text += " = " + *value;
    std::optional<std::string> own = field.description ? std::optional<std::string>(*field.description)
                                                       : member_field_docs(file, target.owner, target.name);
    // The field's own words come before those of its type, and either part may be missing.
    out.docs = join_docs(std::move(own), doc_type ? type_docs(file, *doc_type) : std::nullopt);
    // Runs last because it is given the finished text together with the docs. The docs are moved
    // in and the result is assigned back.
    if (doc_type && doc_type->is(TypeKind::Table) && doc_type->table_index())
      out.docs = call_operator_text(file, *doc_type->table_index(), out.text, std::move(out.docs));
    return out;
  }

  // The list of the first field access holding the offset that has a non-empty one.
  std::optional<std::vector<ValueType>> first_access_type_args() const {
    std::vector<ExprId> scratch;
    // Goes through all accesses at the offset rather than the first alone, since the first may
    // have no arguments while a later one does.
    for (const ExprId id : indexed_field_accesses_at(file, offset, scratch))
      if (std::optional<std::vector<ValueType>> args = access_type_args(file, id)) return args;
    return std::nullopt;
  }

  // Used when the owner declares no such field. member_hover has already returned none if there
  // was no type either, so the type can be read unchecked.
  HoverResult undeclared_member() const {
    std::string text = type_to_text(file, *type, 0);
    if (std::optional<std::vector<ValueType>> args = access_type_args(file, access))
      text = generic_instance_text(file, std::move(text), *type, *args);
    HoverResult out{"(" + std::string(global ? "global" : "field") + ") " + target.name + ": " + text,
                    type_docs(file, *type)};
    if (type->is(TypeKind::Table) && type->table_index())
      out.docs = call_operator_text(file, *type->table_index(), out.text, std::move(out.docs));
    return out;
  }
};

}  // namespace

std::optional<ExprId> first_field_access_at(const AnalysisData& data, TextSize offset) {
  std::vector<ExprId> scratch;
  const std::span<const ExprId> found = indexed_field_accesses_at(data, offset, scratch);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<std::string> member_field_docs(const AnalysisData& data, TableIndex table, std::string_view name) {
  std::vector<TableIndex> visited;
  std::vector<TableIndex> pending{table};
  // A stack rather than recursion: the table taken from the back is handled next, together with
  // its parents, before its siblings.
  while (!pending.empty()) {
    const TableIndex current = pending.back();
    pending.pop_back();
    // Skips a table reached by two paths, and ends the walk when classes name each other as
    // parents.
    if (std::find(visited.begin(), visited.end(), current) != visited.end()) continue;
    visited.push_back(current);
    if (std::optional<std::string> doc = field_doc(data, current, name)) return doc;
    const std::vector<TableIndex>& parents = data.table(current).parents;
    // Pushed in reverse so that the first parent is popped first. With parents P and Q the stack
    // ends in Q, P, so P and everything above it is searched before Q.
    pending.insert(pending.end(), parents.rbegin(), parents.rend());
  }
  return std::nullopt;
}

std::optional<HoverResult> member_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                        const NameTarget& target, TextSize offset,
                                        std::optional<TableIndex> display_table) {
  // The access at the offset is preferred because it carries the type narrowed at this place. The
  // target's value expression stands in when no access is recorded there.
  MemberWork work{file, tree, target, offset, display_table, first_field_access_at(file, offset).value_or(target.value_expr)};
  const model::TableInfo& owner = file.table(target.owner);
  work.declared = find_field(file, target.owner, target.name);
  bool typed_as_global = false;
  // A table counts as the global one by its index or by the name _G. Members of either are
  // labelled global and shown without an owner.
  if (file.global_table == target.owner || owner.name == "_G") {
    work.global = true;
    if (!work.declared) {
      // A root symbol typed any tells nothing, so it is not taken here and the access's own type
      // gets its turn below.
      if (std::optional<ValueType> global = root_symbol_type(file, target.name); global && !global->is(TypeKind::Any)) {
        work.type = std::move(global);
        typed_as_global = true;
      }
    }
  }
  if (!typed_as_global) {
    std::optional<ValueType> shown = expr_display_type(file, work.access);
    // A type other than any at the access wins. Next comes a declared known function, and only
    // then is the any, or the missing type, accepted, so a declared signature is not hidden behind
    // an any.
    if (shown && !shown->is(TypeKind::Any)) {
      work.type = std::move(shown);
    } else if (work.declared && member_known_function(work.declared->ty)) {
      work.type = work.declared->ty;
    } else {
      work.type = std::move(shown);
    }
  }
  // A method read through a union receiver types as the union of the candidates' functions:
  // the owner's own function heads the hover and the other definitions follow it.
  if (work.type && work.type->is(TypeKind::Union) && target.candidates.size() > 1) {
    const auto members = work.type->members();
    // The emptiness test is needed because all_of is true for an empty list, and front is read
    // below. One member that is not a known function leaves the union as it is.
    if (!members.empty() && std::all_of(members.begin(), members.end(), [](const ValueType& m) {
          return m.is(TypeKind::Function) && m.function_index();
        })) {
      std::optional<ValueType> own = work.declared ? expr_display_type(file, work.declared->value_expr) : std::nullopt;
      // The owner's function is used only if the union really contains it. For a union of F and G
      // with an owner value typed G the hover leads with G; if the owner's value has another type
      // it leads with F.
      const bool own_listed = own && std::find(members.begin(), members.end(), *own) != members.end();
      work.type = own_listed ? *own : members.front();
    }
  }
  // A declared field is enough to go on without a type, because field_member can print the
  // annotation, the record or a question mark.
  if (!work.type && !work.declared) return std::nullopt;
  if (owner.name) {
    work.owner_name = owner.name;
  } else if (target.owner.is_global() && owner.borrows_name) {
    // An unnamed global table that borrows its name takes it from the first candidate that has
    // one, so the order of the candidates decides which name qualifies the member.
    for (const TableIndex candidate : target.candidates)
      if (const std::optional<std::string>& name = file.table(candidate).name) {
        work.owner_name = name;
        break;
      }
  }
  // The function test comes before the declared one, so a declared field holding a known function
  // shows its signature instead of a field line.
  if (member_known_function(work.type)) return work.function_member();
  if (work.declared) return work.field_member();
  return work.undeclared_member();
}

}  // namespace orvane::engine::analysis::queries
