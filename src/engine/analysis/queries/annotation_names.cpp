// The two walks over an annotation's type names: unknown-name detection and resolution.
#include "engine/analysis/queries/annotation_names.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/annotations/alias_types.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

using annotations::AnnotationType;
namespace ty = annotations::ty;

namespace {

// Judges the names inside an annotation by walking its type tree, in two separate recursions. One
// looks for a name it cannot place and accepts the words listed here, literal texts, the
// function's generics, and classes or aliases. The other asks that the names be built in or belong
// to a class or alias, and it takes no generics. Both share class_or_alias and stop at the first
// name that settles the answer. They are not negations of each other, so a change to one does not
// carry over to the other.
constexpr std::array<std::string_view, 13> KNOWN_NAMES{"nil",   "any",   "fun",    "bool",    "true",    "self",
                                                       "false", "table", "number", "string",  "integer", "boolean",
                                                       "function"};

bool class_or_alias(const AnalysisData& data, std::string_view name) {
  return data.classes.get(name) != nullptr || data.aliases.get(name) != nullptr;
}

bool known_name(const AnalysisData& data, std::string_view name, std::span<const model::GenericParam> generics) {
  if (std::find(KNOWN_NAMES.begin(), KNOWN_NAMES.end(), name) != KNOWN_NAMES.end()) return true;
  // These are accepted by their opening characters alone: a quoted or backticked literal names no
  // type, and a function type kept as plain text is not parsed here. A simple type with the text
  // "fun(x: Missing)" therefore counts as known, whatever it mentions.
  if (name.starts_with("\"") || name.starts_with("'") || name.starts_with("`") || name.starts_with("fun("))
    return true;
  if (std::any_of(generics.begin(), generics.end(), [&](const model::GenericParam& g) { return g.name == name; }))
    return true;
  return class_or_alias(data, name);
}

// For the union string|Missing, "string" is found in KNOWN_NAMES, "Missing" falls through to
// class_or_alias, and its failure makes the whole annotation unknown. The recursion is as deep as
// the annotation is nested, so each level enters through grow_stack.
bool unknown_in(const AnalysisData& data, const AnnotationType& a, std::span<const model::GenericParam> generics) {
  return platform::grow_stack([&]() -> bool {
    auto any_of = [&](std::span<const AnnotationType> list) {
      return std::any_of(list.begin(), list.end(), [&](const AnnotationType& m) { return unknown_in(data, m, generics); });
    };
    if (const auto* s = a.as<ty::Simple>()) return !known_name(data, s->text, generics);
    if (const auto* u = a.as<ty::Union>()) return any_of(u->members);
    if (const auto* i = a.as<ty::Intersection>()) return any_of(i->members);
    // Only the arguments are tested, not the name that takes them: Missing<string> has no unknown
    // name by this walk, while table<string, Missing> has one.
    if (const auto* p = a.as<ty::Parameterized>()) return any_of(p->args);
    if (const auto* arr = a.as<ty::Array>()) return unknown_in(data, *arr->inner, generics);
    if (const auto* nn = a.as<ty::NonNil>()) return unknown_in(data, *nn->inner, generics);
    if (const auto* va = a.as<ty::VarArgs>()) return unknown_in(data, *va->inner, generics);
    if (const auto* bt = a.as<ty::Backtick>()) return unknown_in(data, *bt->inner, generics);
    if (const auto* f = a.as<ty::Fun>()) {
      return std::any_of(f->params.begin(), f->params.end(),
                         [&](const annotations::ParamInfo& p) { return unknown_in(data, p.typ, generics); }) ||
             any_of(f->returns);
    }
    if (const auto* t = a.as<ty::TableLiteral>()) {
      return std::any_of(t->entries.begin(), t->entries.end(),
                         [&](const annotations::TableEntry& e) { return unknown_in(data, e.typ, generics); });
    }
    if (const auto* t = a.as<ty::Tuple>()) {
      return std::any_of(t->positions.begin(), t->positions.end(),
                         [&](const annotations::TuplePosition& p) { return unknown_in(data, p.typ, generics); });
    }
    // A form without a branch above counts as having no unknown name, so a form that holds nested
    // types needs its own branch for them to be looked at.
    return false;
  });
}

}  // namespace

bool annotation_has_unknown_name(const AnalysisData& data, const AnnotationType& annotation,
                                 std::span<const model::GenericParam> generics) {
  return unknown_in(data, annotation, generics);
}

// Generics are not a parameter here, so a simple type T resolves only if T is also a built-in
// name, a class or an alias.
bool annotation_names_resolve(const AnalysisData& data, const AnnotationType& annotation) {
  return platform::grow_stack([&]() -> bool {
    auto all_of = [&](std::span<const AnnotationType> list) {
      return std::all_of(list.begin(), list.end(),
                         [&](const AnnotationType& m) { return annotation_names_resolve(data, m); });
    };
    if (const auto* s = annotation.as<ty::Simple>())
      return annotations::builtin_type_by_name(s->text).has_value() || class_or_alias(data, s->text);
    if (const auto* u = annotation.as<ty::Union>()) return all_of(u->members);
    if (const auto* i = annotation.as<ty::Intersection>()) return all_of(i->members);
    if (const auto* arr = annotation.as<ty::Array>()) return annotation_names_resolve(data, *arr->inner);
    if (const auto* nn = annotation.as<ty::NonNil>()) return annotation_names_resolve(data, *nn->inner);
    if (const auto* p = annotation.as<ty::Parameterized>()) return all_of(p->args);
    if (const auto* f = annotation.as<ty::Fun>()) {
      return std::all_of(f->params.begin(), f->params.end(),
                         [&](const annotations::ParamInfo& p) { return annotation_names_resolve(data, p.typ); }) &&
             all_of(f->returns);
    }
    if (const auto* t = annotation.as<ty::TableLiteral>()) {
      return std::all_of(t->entries.begin(), t->entries.end(),
                         [&](const annotations::TableEntry& e) { return annotation_names_resolve(data, e.typ); });
    }
    // Forms not handled above resolve without a look inside. An empty member, argument or entry
    // list gives true as well, since all_of finds nothing to reject.
    return true;
  });
}

}  // namespace orvane::engine::analysis::queries
