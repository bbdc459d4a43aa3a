// The declarations a finished hover text names: one link per class or alias word, for the
// handler to list under the hover block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/definition.hpp"

namespace orvane::engine::analysis::queries {

struct TypeLink {
  DefinitionTarget target;
  std::string name;
  friend bool operator==(const TypeLink&, const TypeLink&) = default;
};

// The file's root-scope binding of the global, then its stored and workspace locations.
std::vector<DefinitionTarget> definition_by_global_name(const FileAnalysis& file, std::string_view name);
// The class's declarations, else the alias's.
std::vector<DefinitionTarget> definition_by_class_name(const FileAnalysis& file, std::string_view name);

// In order of first appearance; the header's own name, repeats and built-in type names
// get none.
std::vector<TypeLink> hover_type_links(const FileAnalysis& file, std::string_view text);

}  // namespace orvane::engine::analysis::queries
