// Whether every type name inside an annotation type is known: a built-in name, or a
// class or alias of the file or the store (looked up, never lowered).
#include <algorithm>

#include "engine/analysis/queries/field_display.hpp"
#include "engine/annotations/alias_types.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

namespace {

namespace ty = annotations::ty;
using annotations::AnnotationType;

// Tests an annotation by sending each nested type back through the public function, not straight
// to the step that dispatches on its form. That round trip is what puts a grow_stack call at every
// level of nesting. Simple types end the recursion in a lookup here, and the first name that fails
// ends the walk with false.
bool name_known(const AnalysisData& data, const std::string& name) {
  return annotations::builtin_type_by_name(name) || data.classes.get(name) || data.aliases.get(name);
}

// An empty list resolves, so a function type without returns is judged by its parameters alone.
bool all_resolve(const AnalysisData& data, const std::vector<AnnotationType>& types) {
  return std::all_of(types.begin(), types.end(), [&](const AnnotationType& t) { return annotation_names_resolve(data, t); });
}

// Decides one level only. For Missing[] the array branch passes the inner type on, its simple name
// fails the lookup, and false travels back up unchanged.
bool names_resolve_step(const AnalysisData& data, const AnnotationType& type) {
  if (const auto* s = type.as<ty::Simple>()) return name_known(data, s->text);
  if (const auto* u = type.as<ty::Union>()) return all_resolve(data, u->members);
  if (const auto* i = type.as<ty::Intersection>()) return all_resolve(data, i->members);
  if (const auto* a = type.as<ty::Array>()) return annotation_names_resolve(data, *a->inner);
  if (const auto* n = type.as<ty::NonNil>()) return annotation_names_resolve(data, *n->inner);
  if (const auto* p = type.as<ty::Parameterized>()) return all_resolve(data, p->args);
  if (const auto* f = type.as<ty::Fun>()) {
    for (const annotations::ParamInfo& param : f->params)
      if (!annotation_names_resolve(data, param.typ)) return false;
    return all_resolve(data, f->returns);
  }
  if (const auto* t = type.as<ty::TableLiteral>()) {
    return std::all_of(t->entries.begin(), t->entries.end(),
                       [&](const annotations::TableEntry& e) { return annotation_names_resolve(data, e.typ); });
  }
  // The remaining forms pass without their contents being read.
  return true;
}

}  // namespace

bool annotation_names_resolve(const AnalysisData& data, const AnnotationType& annotation) {
  return platform::grow_stack([&] { return names_resolve_step(data, annotation); });
}

}  // namespace orvane::engine::analysis::queries
