// The type arguments an annotation gives a known class.
#include "engine/analysis/queries/field_display.hpp"

namespace orvane::engine::analysis::queries {

namespace ty = annotations::ty;
using annotations::AnnotationType;

// Peels one outer NonNil, then looks through a union with exactly one member besides nil:
// `Foo<string> | nil` gives `string`, while `Foo<string> | Bar` gives none because two candidates
// remain. Also none for a union of nil alone, an empty argument list or an unknown class.
std::optional<std::vector<AnnotationType>> class_type_args(const AnalysisData& data, const AnnotationType& annotation) {
  const AnnotationType* type = &annotation;
  if (const auto* n = type->as<ty::NonNil>()) type = &*n->inner;
  if (const auto* u = type->as<ty::Union>()) {
    const AnnotationType* named = nullptr;
    for (const AnnotationType& m : u->members) {
      if (m.is_simple("nil")) continue;
      if (named) return std::nullopt;
      named = &m;
    }
    if (!named) return std::nullopt;
    type = named;
  }
  const auto* p = type->as<ty::Parameterized>();
  if (!p || p->args.empty() || !data.classes.get(p->name)) return std::nullopt;
  return p->args;
}

}  // namespace orvane::engine::analysis::queries
