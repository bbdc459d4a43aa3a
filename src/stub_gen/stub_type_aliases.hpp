// Three type names of the stub files stand for data classes too: a parameter
// written as colorRGB, colorRGBA or ItemLocation also takes ColorRGBData,
// ColorRGBAData or ItemLocationData.
#pragma once

#include <map>
#include <span>
#include <string>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::stub_gen {

// A type name to the name it also stands for.
using TypeAliasMap = std::map<std::string, std::string, std::less<>>;

// Rewrites `type` in place: each plain name that is a key of `aliases` becomes the
// union of its alias and itself. The members just made are not visited again, and
// function return types are left alone.
void widen_aliased_type_names(engine::annotations::AnnotationType& type, const TypeAliasMap& aliases);

// Rewrites, in place, the parameter types of the scanned globals and their
// overloads, and the field types and overload parameter types of the class
// declarations: each of the three names becomes the union of its data class and
// itself, wherever it stands inside the type (returns are left alone).
void stub_type_aliases(std::span<engine::annotations::ExternalGlobal> globals,
                       std::span<engine::annotations::ClassDeclaration> classes);

}  // namespace orvane::stub_gen
