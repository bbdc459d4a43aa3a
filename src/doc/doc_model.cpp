// Collecting the documented classes of a store.
#include "doc/doc_model.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "doc/doc_type.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/config/path_key.hpp"

namespace orvane::doc {

namespace {

using core::TypeKind;
using core::ValueType;
using engine::analysis::model::FieldInfo;
using engine::analysis::model::Function;
using engine::analysis::model::FunctionIndex;
using engine::analysis::model::GenericParam;
using engine::analysis::model::PreResolvedGlobals;
using engine::analysis::model::Symbol;
using engine::analysis::model::TableIndex;
using engine::analysis::model::TableInfo;
using engine::annotations::AnnotationType;

// Entry `i` of an optional-text list, when the list reaches it and has text there.
template <class TextList>
std::optional<std::string> doc_text_at(const TextList& list, std::size_t i) {
  if (i >= list.size() || !list[i]) return std::nullopt;
  return *list[i];
}

// A view into the function's own list with nothing copied, so it must not outlive `function`.
std::span<const GenericParam> doc_generics_of(const Function& function) {
  return {function.generics.data(), function.generics.size()};
}

DocParam doc_param_of(const Function& function, std::size_t i, std::string_view class_name,
                      const PreResolvedGlobals& store) {
  DocParam param;
  // Set before the type is chosen, because the branches below return early and the description has
  // to survive all of them.
  param.description = doc_text_at(function.param_descriptions, i);
  const Symbol& symbol = store.symbols.get(function.args[i].position());
  if (const std::string* name = symbol.name.text()) param.name = *name;
  // The name alone decides, at whatever position it stands: `self` is typed as the class being
  // documented, and its annotation or resolved type is not consulted.
  if (param.name == "self") {
    param.type_text = std::string(class_name);
    return param;
  }
  // The annotation list may be shorter than `args`, so a null pointer stands for a parameter
  // without an entry.
  const AnnotationType* annotation =
      i < function.param_annotations.size() ? &function.param_annotations[i] : nullptr;
  // A declared type wins over the resolved one. An annotation that is empty or just "any" does not
  // count as declared and falls through to the resolved type.
  if (annotation && annotation_names_a_type(*annotation)) {
    param.type_text = render_doc_annotation(*annotation);
    return param;
  }
  if (!symbol.versions.empty() && symbol.versions.front().resolved) {
    const ValueType& resolved = *symbol.versions.front().resolved;
    // The flag already says the argument may be left out, so the nil it brings is dropped: a
    // resolved `string | nil` is written `string`. If the annotation itself contains nil, the
    // resolved type is kept whole.
    const bool optional = i < function.param_optional.size() && function.param_optional[i] &&
                          !(annotation && engine::annotations::contains_nil(*annotation));
    param.type_text =
        render_doc_type_with_generics(optional ? without_nil_member(resolved) : resolved, doc_generics_of(function), store);
    return param;
  }
  // Reached when there is neither a usable annotation nor a resolved first version.
  param.type_text = "any";
  return param;
}

DocMember doc_function_member(std::string_view name, const Function& function, std::string_view class_name,
                              const PreResolvedGlobals& store) {
  DocMember member;
  member.name = std::string(name);
  member.kind = DocMemberKind::FunctionKind;
  // The kind depends on the first parameter's name, not on how the function was declared. Without
  // parameters there is no front element to read, and the member stays a plain function.
  if (!function.args.empty()) {
    const std::string* first = store.symbols.get(function.args.front().position()).name.text();
    if (first && *first == "self") member.kind = DocMemberKind::MethodKind;
  }
  std::vector<DocParam> params;
  // One extra slot for the "..." entry, which is added after the named parameters.
  params.reserve(function.args.size() + (function.is_vararg ? 1 : 0));
  for (std::size_t i = 0; i < function.args.size(); ++i) params.push_back(doc_param_of(function, i, class_name, store));
  if (function.is_vararg) {
    DocParam rest;
    rest.name = "...";
    rest.type_text = function.vararg_annotation ? function.vararg_annotation->to_text() : "any";
    if (function.vararg_description) rest.description = *function.vararg_description;
    params.push_back(std::move(rest));
  }
  member.params = std::move(params);
  // Here the return annotations, labels and descriptions are all passed over: the result is one
  // unnamed entry, `self`.
  if (function.returns_self) {
    member.returns.push_back(DocReturn{"self", std::nullopt, std::nullopt});
  } else {
    const std::size_t count = function.return_annotations.size();
    for (std::size_t i = 0; i < count; ++i) {
      DocReturn ret;
      ret.type_text = render_doc_type_with_generics(function.return_annotations[i], doc_generics_of(function), store);
      // The vararg flag belongs to the last return alone: with annotations `string` and `number`
      // the entries become `string` and `...number`. With no annotations the loop does not run, so
      // nothing carries the mark.
      if (i + 1 == count && function.has_vararg_return) ret.type_text.insert(0, "...");
      // Labels and descriptions are matched to the annotations by index. Either list may be
      // shorter, and a missing entry leaves the value absent.
      ret.name = doc_text_at(function.return_labels, i);
      ret.description = doc_text_at(function.return_descriptions, i);
      member.returns.push_back(std::move(ret));
    }
  }
  if (function.doc) member.description = *function.doc;
  member.deprecated = function.deprecated;
  return member;
}

DocMember doc_field_member(std::string_view name, const FieldInfo& field, const PreResolvedGlobals& store) {
  DocMember member;
  member.name = std::string(name);
  member.kind = DocMemberKind::FieldKind;
  // Signature text, when stored, is used as it stands in preference to the field's type. With
  // neither, the field is written as "any". Visibility is left unset here; `doc_members_of` fills
  // it in.
  if (field.signature_text) {
    member.type_text = *field.signature_text;
  } else if (!field.ty) {
    member.type_text = "any";
  } else {
    member.type_text = render_doc_type(*field.ty, store);
  }
  if (field.description) member.description = *field.description;
  return member;
}

bool declared_for_class(std::string_view class_name, std::string_view field_name, const PreResolvedGlobals& store) {
  const auto& declared = store.declared_class_fields.get();
  const auto at = declared.find(class_name);
  // A class without an entry has no declared fields, and the end check must come first because
  // `at` is dereferenced right after it.
  return at != declared.end() && at->second.contains(field_name);
}

std::vector<DocMember> doc_members_of(std::string_view class_name, const TableInfo& table,
                                      const PreResolvedGlobals& store) {
  // The pairs hold views of the names and pointers to the fields inside `table.fields`, so the
  // table must not change while the list is in use.
  std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
  fields.reserve(table.fields.size());
  for (const auto& [name, field] : table.fields) fields.emplace_back(name, &field);
  // Sorting by name makes the order of the members independent of how the container iterates.
  // Names compare byte by byte, so `Zoom` comes before `add`.
  std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<DocMember> members;
  for (const auto& [name, field] : fields) {
    if (field->visibility == engine::analysis::model::VISIBILITY_PRIVATE) continue;
    std::optional<DocMember> member;
    // Functions are documented whether declared or not, while a data field needs an entry in the
    // declared fields of this class. A data field that is present in the table but not declared is
    // left out.
    if (const auto function = member_function(*field, store)) {
      member = doc_function_member(name, store.functions.get(function->position()), class_name, store);
    } else if (declared_for_class(class_name, name, store)) {
      member = doc_field_member(name, *field, store);
    } else {
      continue;
    }
    // Private fields were skipped above, so any value other than protected is written as "public".
    member->visibility =
        field->visibility == engine::analysis::model::VISIBILITY_PROTECTED ? "protected" : "public";
    members.push_back(std::move(*member));
  }
  return members;
}

DocClass doc_class_of(std::string_view name, TableIndex id, const PreResolvedGlobals& store) {
  const TableInfo& table = store.tables.get(id.position());
  DocClassHeader header;
  for (const TableIndex parent : table.parents) {
    // A parent table without a name has nothing to print and is skipped, so the list can be
    // shorter than `table.parents`.
    if (const auto& parent_name = store.tables.get(parent.position()).name) header.parents.push_back(*parent_name);
  }
  if (!table.decl_strings.empty()) {
    std::string see;
    for (const std::string& entry : table.decl_strings) {
      // The break goes before each entry but the first: `a` and `b` give "@see a", a line break,
      // "@see b", with none at the end.
      if (!see.empty()) see += '\n';
      see += "@see " + entry;
    }
    header.see_text = std::move(see);
  }
  DocClass doc_class;
  doc_class.name = std::string(name);
  doc_class.headers.push_back(std::move(header));
  doc_class.members = doc_members_of(name, table, store);
  return doc_class;
}

}  // namespace

bool select_doc_class(std::string_view class_name, const std::optional<std::vector<std::string>>& class_filter,
                      const PreResolvedGlobals& store, const std::filesystem::path& project_root) {
  // A filter that is present decides alone, and the class's location is not looked at. A present
  // but empty filter therefore selects nothing, unlike an absent one. Names must match exactly.
  if (class_filter) return std::find(class_filter->begin(), class_filter->end(), class_name) != class_filter->end();
  const core::ExternalLocation* location = store.class_locations.lookup(class_name);
  // Without a filter, a class with no recorded location is left out; the null check also guards
  // the path access.
  return location && engine::config::path_contains(project_root, std::filesystem::path(location->path.str()));
}

std::optional<FunctionIndex> member_function(const FieldInfo& field, const PreResolvedGlobals& store) {
  // Store records address the store by shared ids: a file-local id points into no list here.
  if (field.ty && field.ty->is(TypeKind::Function)) {
    // A function type with no index, or with a file-local one, does not end the search: control
    // goes on to the value expression.
    if (const auto index = field.ty->function_index(); index && index->is_global()) return *index;
  }
  if (field.value_expr.is_global()) {
    // The cast gives null for any other kind of expression. The literal carries a function id of
    // its own, which has to be global as well before it can be used on the store.
    const auto* literal = store.exprs.get(field.value_expr.position()).as<engine::analysis::model::Expr::FunctionLiteral>();
    if (literal && literal->function.is_global()) return literal->function;
  }
  return std::nullopt;
}

std::vector<DocClass> collect_doc_classes(const PreResolvedGlobals& store, const std::filesystem::path& project_root,
                                          const std::optional<std::vector<std::string>>& class_filter) {
  // The names are views of the keys in `store.classes`, so the store must stay unchanged until the
  // models are built.
  std::vector<std::pair<std::string_view, TableIndex>> selected;
  // The loop runs over the store's classes, not over the filter. A name repeated in the filter
  // yields one page model, and a name the store does not know yields none, without an error.
  for (const auto& [name, id] : store.classes) {
    if (select_doc_class(name, class_filter, store, project_root)) selected.emplace_back(name, id);
  }
  // Gives a stable page order whatever order the class map iterates in.
  std::sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DocClass> classes;
  classes.reserve(selected.size());
  for (const auto& [name, id] : selected) classes.push_back(doc_class_of(name, id, store));
  return classes;
}

}  // namespace orvane::doc
