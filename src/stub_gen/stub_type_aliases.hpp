// Three type names of the stub files stand for data classes too: a parameter
// written as colorRGB, colorRGBA or ItemLocation also takes ColorRGBData,
// ColorRGBAData or ItemLocationData.
#pragma once

#include <span>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::stub_gen {

// Rewrites, in place, the parameter types of the scanned globals and their
// overloads, and the field types and overload parameter types of the class
// declarations: each of the three names becomes the union of its data class and
// itself, wherever it stands inside the type (returns are left alone).
void stub_type_aliases(std::span<engine::annotations::ExternalGlobal> globals,
                       std::span<engine::annotations::ClassDeclaration> classes);

}  // namespace orvane::stub_gen
