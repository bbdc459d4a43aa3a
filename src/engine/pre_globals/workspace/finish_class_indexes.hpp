// The class indexes of a workspace layer: constructor names, class sites, the files that
// contribute to each class, and where each class field is declared. Each class's declared
// field names are not among them: the class pass has them already (`declared_class_fields`).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace model = analysis::model;

struct ClassIndexes {
  model::StringSet constructor_method_names;
  // The stub store's map shared, the declared classes' locations set over it.
  model::OverlaidField<model::StringMap<core::ExternalLocation>> class_locations;
  model::StringMap<std::vector<core::ExternalLocation>> class_declaration_sites;
  std::map<std::pair<std::string, std::string>, model::ClassFieldSite> class_field_sites;
  core::PathMap<std::vector<std::pair<std::string, std::string>>> file_class_fields;
  // Class name to its files in path order; classes without a file are left out.
  model::StringMap<std::vector<model::WriterEntry>> declared_class_files;
};

// A field's declaration range as one value: start in the high word, end in the low.
std::uint64_t pack_field_range(syntax::TextRange range);

// Paths ordered component by component, as paths compare.
bool finish_path_less(std::string_view a, std::string_view b);

// The indexes from the declared classes (in list order) over the stub store's constructor
// names and class locations; `globals` adds the files that assign fields on a class's global.
ClassIndexes collect_class_indexes(const model::PreResolvedGlobals& stub_store,
                                   std::span<const annotations::ClassDeclaration> classes,
                                   const annotations::GlobalLists& globals);

}  // namespace orvane::engine::pre_globals::workspace
