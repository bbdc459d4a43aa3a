// Facts shown beside a symbol's type: its type at an offset after flow narrowing, a
// parameter's description and annotation, the type of a file-level name, and whether a
// function returns a table shaped like a class.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {

// The type the symbol has at the offset after narrowing, starting from its declared
// type; none when no narrowing applies there (or an assignment since the facts voids them).
std::optional<core::ValueType> narrowed_type_at(const AnalysisData& data, const core::ValueType& declared,
                                                model::SymbolIndex symbol, TextSize offset);

// The first of the file's functions whose parameters hold the symbol, and its position
// there; none for a store symbol or a symbol that is no parameter.
struct ParamPosition {
  const model::Function* function = nullptr;
  std::size_t index = 0;
};
std::optional<ParamPosition> param_position_of_symbol(const AnalysisData& data, model::SymbolIndex symbol);

// The description of the parameter the symbol is (file-local symbols only).
std::optional<std::string> param_description(const AnalysisData& data, model::SymbolIndex symbol);
// The annotation of the parameter the symbol is; none for an empty-name entry.
const annotations::AnnotationType* param_annotation_of_symbol(const AnalysisData& data, model::SymbolIndex symbol);
// That annotation as text without its nil members; none when it names an unknown type.
std::optional<std::string> param_annotation_text_of_symbol(const AnalysisData& data, model::SymbolIndex symbol);

// The type of the last version of the root scope's symbol of that name.
std::optional<core::ValueType> root_symbol_type(const AnalysisData& data, std::string_view name);

// True when the function's only return is an anonymous table (no name, key type or
// positional entries, some fields) whose fields are all fields of the class.
bool returns_class_shaped_table(const AnalysisData& data, const model::Function& function,
                                std::string_view class_name);

}  // namespace orvane::engine::analysis::queries
