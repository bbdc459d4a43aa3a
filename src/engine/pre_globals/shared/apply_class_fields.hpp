// Class field application: the declared fields of each class declaration become fields of
// its class table (bracketed keys its index types), with locations, literal value texts,
// enum kinds and call functions.
#pragma once

#include <span>

#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::pre_globals::shared {

// Every class of the batch must be registered in the view's `classes`.
void apply_class_fields(std::span<const annotations::ClassDeclaration> batch, StoreBuildView& view,
                        DeclaredClassFields& declared_class_fields, FieldLocations& field_locations,
                        ExprTexts& string_literals, ExprTexts& number_literals);

}  // namespace orvane::engine::pre_globals::shared
