// The type a global's declared annotation gives against a store under construction.
#include "engine/pre_globals/declared_type.hpp"

#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::pre_globals {

std::optional<core::ValueType> resolve_declared_type(analysis::model::PreResolvedGlobals& store,
                                                     const annotations::AnnotationType& type) {
  StoreBuildView view = StoreBuildView::of(store);
  return resolve_annotation_type(type, {}, view);
}

}  // namespace orvane::engine::pre_globals
