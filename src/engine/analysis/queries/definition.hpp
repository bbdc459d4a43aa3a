// Go to definition and type definition: where the thing under an offset is declared, and
// where its type is, as ranges in the queried file or stored locations elsewhere.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "core/external_location.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct DefinitionTarget {
  // A range of the queried file.
  struct Local {
    TextRange range;
    friend bool operator==(const Local&, const Local&) = default;
  };
  // A stored location in another file or a stub file, copied unchanged.
  struct External {
    core::ExternalLocation location;
    friend bool operator==(const External&, const External&) = default;
  };
  std::variant<Local, External> target;

  static DefinitionTarget local(TextRange range) { return {Local{range}}; }
  static DefinitionTarget external(core::ExternalLocation location) { return {External{std::move(location)}}; }
  const Local* as_local() const { return std::get_if<Local>(&target); }
  const External* as_external() const { return std::get_if<External>(&target); }
  friend bool operator==(const DefinitionTarget&, const DefinitionTarget&) = default;
};

// Where the name, member, key, string or annotation word under the offset is declared.
std::vector<DefinitionTarget> definition_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                            TextSize offset);
// Where the type of the thing under the offset is declared.
std::vector<DefinitionTarget> type_definition_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                 TextSize offset);

// The declarations of the class (alias) of that name: this file's first, then the stored
// and workspace ones, each place once.
std::vector<DefinitionTarget> class_definitions(const FileAnalysis& analysis, std::string_view name);
std::vector<DefinitionTarget> alias_definitions(const FileAnalysis& analysis, std::string_view name);

// The class or alias declarations a type names (the first member of a union that has some).
std::vector<DefinitionTarget> type_definition_targets(const FileAnalysis& analysis, const core::ValueType& type);

// Where the symbol an expression reads, or the function it creates, is defined.
std::optional<DefinitionTarget> expression_definition(const FileAnalysis& analysis, ExprId expr);

// The primary location and then the list's, skipping this file's own declaration start and
// places already listed (same path key, same start).
std::vector<DefinitionTarget> append_external_locations(const core::ExternalLocation* primary,
                                                        std::span<const core::ExternalLocation> list,
                                                        std::optional<TextSize> own_start);

}  // namespace orvane::engine::analysis::queries
