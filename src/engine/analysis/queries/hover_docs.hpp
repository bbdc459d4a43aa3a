// The documentation hover attaches to a type or table, and the literal value it appends
// to a symbol.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// A known function's documentation block, a known table's documentation; none otherwise.
std::optional<std::string> type_docs(const AnalysisData& data, const core::ValueType& type);

// The table's description (for a named file table without one, the store class's when the
// class is declared in another file too), then its declaration's further paragraphs.
std::optional<std::string> table_docs(const AnalysisData& data, TableIndex table);

// The entries joined with a blank line; none for an empty list.
std::optional<std::string> join_paragraphs(std::span<const std::string> paragraphs);

// The string literal the symbol's version at a reference holds, unquoted.
std::optional<std::string> string_value_at(const AnalysisData& data, SymbolIndex symbol, TextSize offset);

// The written text of the other literal the symbol's version at a reference holds.
std::optional<std::string> value_text_at(const AnalysisData& data, SymbolIndex symbol, TextSize offset);

}  // namespace orvane::engine::analysis::queries
