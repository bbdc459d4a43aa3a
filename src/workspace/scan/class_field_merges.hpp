// Record operations on class declarations that the index tables feed: discovered fields,
// further classes merged by name, declared (class, field) pairs and a global's root name.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::workspace {

// A class's fields named in `inferred_members` were inferred from code, not declared; a
// discovered field of the same name replaces them. A bare discovered field (no declared type)
// is inferred as well, so a typed discovery of the same field from a later file wins over it.

// Adds the field found on `self` to `klass`, or replaces an inferred field of that name in
// place; a declared field of that name wins. True when the class changed.
bool add_discovered_field(engine::annotations::ClassDeclaration& klass,
                          const engine::annotations::DiscoveredSelfField& field,
                          const std::filesystem::path& discovering_file);

// `main` with each class of `further` merged into the first class of `main` with its name
// (its own fields and entries win), or appended when neither `main` nor the stub classes
// had the name; a further class that only a stub class names is dropped. The name set is
// taken before merging, so two further namesakes of a new name are both appended.
std::vector<engine::annotations::ClassDeclaration> merge_extra_classes(
    std::vector<engine::annotations::ClassDeclaration> main,
    std::span<const engine::annotations::StubClass> stub_classes,
    std::span<const engine::annotations::ClassDeclaration* const> further);

// Every (class, field) pair of the classes' fields, leaving out inferred ones.
engine::annotations::ClassFieldSet collect_class_field_pairs(
    std::span<const engine::annotations::ClassDeclaration> classes);

// The root table name of a global: the first segment of a plain (dotted) name, the owner
// of a member or method; none for an alias of another path.
std::optional<std::string> root_name_of_global(const engine::annotations::ExternalGlobal& global);

// The path's final component ends in ".xml", lower case, after a real stem.
bool has_xml_extension(std::string_view path);

}  // namespace orvane::workspace
