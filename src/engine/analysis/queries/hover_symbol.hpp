// The hover of a name that refers to a symbol (a local, a parameter or a global), and the
// small texts the other hovers share with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// owner + separator + name.
std::string qualified_member_name(std::string_view owner, std::string_view separator, std::string_view name);

// The function type an annotation names through aliases (a non-nil mark and a nil member
// set aside), written out; none when it names no alias or the alias is no function type.
std::optional<std::string> declared_alias_text(const AnalysisData& data, const annotations::AnnotationType& annotation);

// The type written in the context of the hover's display table and the symbol's class,
// with the type arguments recorded for the symbol's version at the position.
std::string symbol_hover_type_text(const AnalysisData& data, SymbolIndex symbol, std::string_view name,
                                   const core::ValueType& type, std::optional<TableIndex> display_table,
                                   TextSize position);

// "(local|param|global) name: type" with its marker and value, or the function's signature.
HoverResult symbol_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree, const NameAtOffset& reference,
                         TextSize offset, std::optional<TableIndex> display_table);

}  // namespace orvane::engine::analysis::queries
