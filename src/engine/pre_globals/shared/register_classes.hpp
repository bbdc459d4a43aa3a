// Class and alias registration: every class declaration gets (or, in a workspace layer,
// extends) a class table; every alias is stored, in dependency order, in the map of its form.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>

#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/shared/type_declaration_view.hpp"

namespace orvane::engine::pre_globals::shared {

// Names in byte order.
using NameSet = std::set<std::string, std::less<>>;

// Registers the classes, then the aliases. With `merge_in_place`, a class the store knows only
// gains new name paths and a missing description; with `extend_aliases`, a literal alias
// extends the store's alias of its name. Returns the alias names all of whose declarations
// extended an existing alias.
NameSet register_classes(std::span<const annotations::ClassDeclaration> classes,
                         std::span<const annotations::AliasDeclaration> aliases, TypeDeclarationView& view,
                         bool merge_in_place, bool extend_aliases);

}  // namespace orvane::engine::pre_globals::shared
