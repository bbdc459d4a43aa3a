// The inline "fun(...)" text of a function and the return texts it ends with.
#include "engine/analysis/queries/function_text.hpp"

#include <algorithm>

#include "engine/analysis/queries/label_forms.hpp"
#include "engine/analysis/queries/return_types.hpp"
#include "engine/analysis/queries/self_type_texts.hpp"
#include "engine/annotations/type_queries.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

using annotations::AnnotationType;
namespace ty = annotations::ty;
using core::TypeKind;
using core::ValueType;

namespace {

// Only a plain name can be bound. A composite such as a union gives null here, and the callers
// then look into its parts themselves, so null covers both "not a plain name" and "a name without
// a binding".
const ValueType* bound(const GenericBindings& bindings, const AnnotationType& a) {
  const auto* s = a.as<ty::Simple>();
  return s ? bindings.find(s->text) : nullptr;
}

// The version a parameter reads: its own among parameters bound to the same symbol.
const std::optional<ValueType>* param_version_type(const AnalysisData& data, const model::Function& f, std::size_t i) {
  const model::SymbolIndex id = f.args[i];
  // The count of earlier arguments with the same symbol is the version index. With args {a, b, a},
  // index 2 counts one earlier a and reads versions[1], while indexes 0 and 1 read versions[0] of
  // their own symbols.
  const std::size_t earlier = static_cast<std::size_t>(std::count(f.args.begin(), f.args.begin() + i, id));
  const model::Symbol& symbol = data.symbol(id);
  // A symbol with fewer versions than parameters gives null instead of an out-of-range read. The
  // pointer returned below can still lead to an empty optional, so callers test both.
  if (earlier >= symbol.versions.size()) return nullptr;
  return &symbol.versions[earlier].resolved;
}

std::string type_text_maybe_bound(const AnalysisData& data, const ValueType& type, std::uint64_t depth,
                                  const GenericBindings* bindings) {
  return bindings ? type_text_with_bindings(data, type, depth, *bindings) : type_to_text(data, type, depth);
}

// A self parameter jumps to depth 5 at least instead of going one deeper: depths 1 to 5 give 5,
// and 6 or more stay as they are. At depth 0 self is treated like any other name and gets 1.
std::uint64_t function_param_depth(std::string_view name, std::uint64_t depth) {
  if (name == "self" && depth > 0) return depth >= 6 ? depth : 5;
  return depth + 1;
}

std::string param_text(const AnalysisData& data, const model::Function& f, std::size_t i, std::uint64_t depth,
                       const GenericBindings* bindings) {
  const model::Symbol& symbol = data.symbol(f.args[i]);
  std::string name = symbol.name.text() ? *symbol.name.text() : "?";
  // An annotation with an empty simple name counts as absent, the same rule param_annotation_text
  // applies, so such a slot has no say in the optional mark below.
  const AnnotationType* annotation =
      i < f.param_annotations.size() && !f.param_annotations[i].is_simple("") ? &f.param_annotations[i] : nullptr;
  // The "?" goes on the name only when the annotation does not already carry nil. An optional x
  // annotated as string becomes "x?: string"; if the annotation contains nil, the name stays "x"
  // and the type text alone shows it.
  const bool marked = i < f.param_optional.size() && f.param_optional[i] &&
                      !(annotation && annotations::contains_nil(*annotation));
  std::string text = name;
  if (marked) text += "?";
  // The annotation is tried first, but one that names an unknown type yields nothing here, so such
  // a parameter falls through to its version's type.
  if (std::optional<std::string> written = param_annotation_text(data, f, i, bindings)) return text + ": " + *written;
  const std::optional<ValueType>* version_type = param_version_type(data, f, i);
  if (!version_type || !*version_type) return text;
  // The mark on the name already says nil is allowed, so it is taken out of the type: a marked x
  // of type string or nil reads "x?: string". Unmarked parameters keep nil in the type.
  const ValueType shown = marked ? (*version_type)->without_nil() : **version_type;
  return text + ": " + type_text_maybe_bound(data, shown, function_param_depth(name, depth), bindings);
}

// Tells inferred_return_texts when adding nil would be pointless: the type is nil, is any, or is a
// union with nil among its direct members.
bool nil_or_any_or_nilable(const ValueType& t) {
  return t.is(TypeKind::Nil) || t.is(TypeKind::Any) ||
         (t.is(TypeKind::Union) &&
          std::any_of(t.members().begin(), t.members().end(), [](const ValueType& m) { return m.is(TypeKind::Nil); }));
}

}  // namespace

AnnotationType substitute_bound_generics(const AnalysisData& data, const AnnotationType& annotation,
                                         const GenericBindings& bindings) {
  // The recursion goes as deep as the annotation is nested, so each level runs inside grow_stack
  // instead of relying on the space left on the current stack.
  return platform::grow_stack([&]() -> AnnotationType {
    // The bound type becomes a finished text inside a simple annotation and is returned at once.
    // It is not substituted again, so a binding whose text mentions a generic name cannot start an
    // endless replacement.
    if (const ValueType* t = bound(bindings, annotation)) return AnnotationType::simple(type_to_text(data, *t, 1));
    // A form that matches none of the casts below, such as an unbound name, is returned just as
    // copied.
    AnnotationType copy = annotation;
    auto each = [&](std::vector<AnnotationType>& list) {
      for (AnnotationType& m : list) m = substitute_bound_generics(data, m, bindings);
    };
    if (auto* u = copy.as<ty::Union>()) each(u->members);
    if (auto* i = copy.as<ty::Intersection>()) each(i->members);
    // Only the arguments are substituted; the parameterised name itself is never looked up in the
    // bindings.
    if (auto* p = copy.as<ty::Parameterized>()) each(p->args);
    if (auto* arr = copy.as<ty::Array>()) *arr->inner = substitute_bound_generics(data, *arr->inner, bindings);
    if (auto* nn = copy.as<ty::NonNil>()) *nn->inner = substitute_bound_generics(data, *nn->inner, bindings);
    if (auto* va = copy.as<ty::VarArgs>()) *va->inner = substitute_bound_generics(data, *va->inner, bindings);
    if (auto* bt = copy.as<ty::Backtick>()) *bt->inner = substitute_bound_generics(data, *bt->inner, bindings);
    if (auto* f = copy.as<ty::Fun>()) {
      for (annotations::ParamInfo& p : f->params) p.typ = substitute_bound_generics(data, p.typ, bindings);
      each(f->returns);
    }
    // Only the value type `typ` of an entry is replaced; the rest of the entry stays as written.
    if (auto* t = copy.as<ty::TableLiteral>())
      for (annotations::TableEntry& e : t->entries) e.typ = substitute_bound_generics(data, e.typ, bindings);
    if (auto* t = copy.as<ty::Tuple>())
      for (annotations::TuplePosition& p : t->positions) p.typ = substitute_bound_generics(data, p.typ, bindings);
    return copy;
  });
}

// Looks into fewer forms than substitute_bound_generics: a bound name, the members of a union, and
// a bound name directly under a non-nil wrapper. Other forms go through to_text as written, so a
// bound T inside an array keeps its name.
std::string return_annotation_text(const AnalysisData& data, const AnnotationType& annotation,
                                   const GenericBindings& bindings) {
  return platform::grow_stack([&]() -> std::string {
    if (const ValueType* t = bound(bindings, annotation)) return type_to_text(data, *t, 1);
    if (const auto* u = annotation.as<ty::Union>()) {
      std::vector<std::string> texts;
      for (const AnnotationType& m : u->members) {
        std::string text = return_annotation_text(data, m, bindings);
        // Duplicates are compared after substitution, because different names can be bound to the
        // same type: T | U with both bound to string gives "string". The first occurrence sets the
        // order.
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
      }
      std::string joined;
      for (std::size_t i = 0; i < texts.size(); ++i) joined += (i > 0 ? " | " : "") + texts[i];
      return joined;
    }
    // The wrapper is applied to the bound type itself: with T bound to string or nil, the non-nil
    // form of T writes "string".
    if (const auto* nn = annotation.as<ty::NonNil>())
      if (const ValueType* t = bound(bindings, *nn->inner)) return type_to_text(data, t->without_nil(), 1);
    return annotation.to_text();
  });
}

std::string function_param_text(const AnalysisData& data, const model::Function& function, std::size_t index,
                                std::uint64_t depth, const GenericBindings* bindings) {
  return param_text(data, function, index, depth, bindings);
}

std::optional<std::string> param_annotation_text(const AnalysisData& data, const model::Function& function,
                                                 std::size_t index, const GenericBindings* bindings) {
  // The annotation list may be shorter than the argument list, so an index past its end means "not
  // annotated".
  if (index >= function.param_annotations.size()) return std::nullopt;
  const AnnotationType& annotation = function.param_annotations[index];
  if (annotation.is_simple("")) return std::nullopt;
  // Must test the annotation as written, before substitution. Afterwards a bound name is a whole
  // type text inside a simple annotation and would be checked as if it were a type name.
  if (annotation_has_unknown_name(data, annotation, function.generics)) return std::nullopt;
  AnnotationType shown = bindings ? substitute_bound_generics(data, annotation, *bindings) : annotation;
  if (auto* va = shown.as<ty::VarArgs>()) {
    // The element is copied out first because it lives inside `shown`; assigning it directly would
    // overwrite the object being read.
    AnnotationType element = *va->inner;
    shown = std::move(element);
  }
  std::string text = shown.to_text();
  // A text of only "?" is written "any?", and an empty text counts as no annotation, so param_text
  // never ends in a bare ": ".
  if (text == "?") return "any?";
  if (text.empty()) return std::nullopt;
  return text;
}

namespace {
// A shared-store table, alone or as a member of an intersection, once nil is set aside.
bool holds_store_table(const ValueType& type) {
  const ValueType t = type.without_nil();
  const auto store_table = [](const ValueType& m) {
    return m.is(core::TypeKind::Table) && m.table_index() && m.table_index()->is_global();
  };
  if (store_table(t)) return true;
  if (!t.is(core::TypeKind::Intersection)) return false;
  const auto members = t.members();
  return std::any_of(members.begin(), members.end(), store_table);
}
}  // namespace

std::vector<std::string> inferred_return_texts(const AnalysisData& data, FunctionIndex id, std::uint64_t depth) {
  const model::Function& function = data.function(id);
  // Checked before everything else: the parent's text is then the single return, and neither
  // overloads nor return statements are read.
  if (function.returns_built && function.returns_built_parent) return {*function.returns_built_parent};
  std::vector<core::ResolvedOverload> return_only;
  for (const core::ResolvedOverload& o : function.overloads)
    if (o.is_return_only) return_only.push_back(o);
  std::vector<std::string> texts;
  // Return-only overloads win over the types found in the function's return statements. Their
  // types are merged by position and written directly, without the deferred lookup or the added
  // nil below.
  if (!return_only.empty()) {
    for (const ValueType& t : return_types_by_position(return_only)) texts.push_back(type_to_text(data, t, depth));
    return texts;
  }
  const std::vector<std::optional<ValueType>> entries = return_types_by_index(data, function.rets);
  for (std::size_t position = 0; position < entries.size(); ++position) {
    const std::optional<ValueType>& entry = entries[position];
    // A position without a type still takes a slot, so later returns keep their place: number,
    // unknown, string gives "number", "?", "string".
    if (!entry) {
      texts.push_back("?");
      continue;
    }
    ValueType t = *entry;
    // Other files may know fields this file's function adds to a store table it returns.
    if (!id.is_global() && data.services && holds_store_table(t))
      if (std::optional<ValueType> deferred = data.services->deferred_return_type(data, id, position, t))
        t = std::move(*deferred);
    // Nil is added after the deferred type has been taken over, since that type replaces `t` whole
    // and would drop a nil added earlier. A number return becomes number or nil; any and already
    // nilable types stay unchanged.
    if (function.implicit_nil_return && !nil_or_any_or_nilable(t)) t = ValueType::union_pair(std::move(t), ValueType::nil());
    texts.push_back(type_to_text(data, t, depth));
  }
  return texts;
}

// The sources are never mixed: a self return wins, then any annotations, and inference runs only
// when there are none. Annotated and inferred types are written one level deeper than the depth
// given.
std::vector<std::string> function_signature_text(const AnalysisData& data, FunctionIndex id, std::uint64_t depth,
                                                 const GenericBindings* bindings) {
  const model::Function& f = data.function(id);
  if (f.returns_self) return {self_return_text(data, f, bindings)};
  std::vector<std::string> texts;
  if (!f.return_annotations.empty()) {
    for (std::size_t i = 0; i < f.return_annotations.size(); ++i)
      texts.push_back(return_label(type_text_maybe_bound(data, f.return_annotations[i], depth + 1, bindings), i, f));
    return texts;
  }
  return inferred_return_texts(data, id, depth + 1);
}

std::string function_text(const AnalysisData& data, FunctionIndex id, std::uint64_t depth,
                          const GenericBindings* bindings) {
  const model::Function& f = data.function(id);
  std::string params;
  for (std::size_t i = 0; i < f.args.size(); ++i) {
    if (i > 0) params += ", ";
    params += param_text(data, f, i, depth, bindings);
  }
  // The vararg follows the named parameters, and the comma depends on there being any: one
  // parameter a gives "a, ...", none gives "...".
  if (f.is_vararg) {
    if (!params.empty()) params += ", ";
    params += f.vararg_annotation ? vararg_label(*f.vararg_annotation) : "...";
  }
  const std::vector<std::string> returns = function_signature_text(data, id, depth, bindings);
  // No return texts means no ": " part at all, so the result ends at the closing parenthesis.
  if (returns.empty()) return "fun(" + params + ")";
  return "fun(" + params + "): " + join_with_comma(returns);
}

}  // namespace orvane::engine::analysis::queries
