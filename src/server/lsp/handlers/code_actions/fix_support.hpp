// What every code-action builder shares: the request's document, a context diagnostic read
// defensively, text edits and the quick-fix shape, and small text and tree helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analysis/analysis_context.hpp"
#include "server/lsp/handlers/record_conversions.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/positions.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp::code_actions {

using Json = nlohmann::json;

// The `.orvanerc.json` that governs the document: its URI and current text.
struct ConfigFileContext {
  std::string uri;
  std::string text;
};

// The document the request is about, with its line table; the tree and the analysis are
// both present or both absent, and are built from `text`.
struct ActionDocument {
  const std::string& uri;
  std::string_view text;
  LineTable lines;
  bool utf8 = false;
  const syntax::SyntaxTree* tree = nullptr;
  const engine::analysis::FileAnalysis* file = nullptr;

  ActionDocument(const std::string& uri_text, std::string_view source, bool utf8_positions,
                 const syntax::SyntaxTree* syntax, const engine::analysis::FileAnalysis* analysis);
  bool analysed() const { return tree != nullptr && file != nullptr; }

  std::uint32_t offset_of(Position p) const { return position_to_offset(text, lines, p, utf8); }
  Position position_of(std::uint64_t offset) const { return offset_to_position(text, lines, offset, utf8); }
  Range range_of(std::uint64_t start, std::uint64_t end) const { return offsets_to_range(text, lines, start, end, utf8); }
  TextEdit insert_at(std::uint64_t offset, std::string text_to_insert) const;
  TextEdit replace(std::uint64_t start, std::uint64_t end, std::string new_text) const;
  // The line of an offset, without its "\n".
  std::uint32_t line_of(std::uint64_t offset) const;
  std::string_view line_text(std::uint32_t line) const;
  // The text [start, end) when both lie in the text, start <= end and neither splits a
  // character; none otherwise.
  std::optional<std::string_view> slice(std::uint64_t start, std::uint64_t end) const;
};

// A context diagnostic as the client sent it, with the parts a fix reads. Client offsets
// are clamped to the text; `start` and `end` are only trusted by a fix when `usable`.
struct ContextDiagnostic {
  const Json& json;
  std::string code;
  std::string message;
  Range range;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // The range is ordered, within the text's lines, and neither end splits a character.
  bool usable = false;
};

// Reads one context diagnostic: none unless it has a string code, the source "orvane_ls"
// and a readable range.
std::optional<ContextDiagnostic> read_context_diagnostic(const ActionDocument& doc, const Json& diagnostic);

// The common quick fix: kind "quickfix", the diagnostic attached, one or more edits of the document.
Json quick_fix_action(const std::string& uri, const ContextDiagnostic& diagnostic, std::string title, TextEdit edit);
Json quick_fix_action(const std::string& uri, const ContextDiagnostic& diagnostic, std::string title,
                      std::vector<TextEdit> edits);

// ---- text helpers (white space is Unicode white space)
std::string_view trim_ws(std::string_view text);
std::string_view trim_ws_start(std::string_view text);
std::string_view trim_ws_end(std::string_view text);
// The leading white space of a line.
std::string_view leading_ws(std::string_view line);
bool all_ws(std::string_view text);
bool is_word_byte(char c);
// The text split at every "\n".
std::vector<std::string_view> split_lines(std::string_view text);
// The text between `prefix` and a final "'" that is the last byte; none unless the message
// is longer than the prefix and has that shape.
std::optional<std::string_view> quoted_name_after(std::string_view message, std::string_view prefix);

// ---- tree helpers
// The first node of the kind, in pre-order, whose range is exactly [start, end).
std::optional<syntax::SyntaxNode> node_with_range(const syntax::SyntaxTree& tree, syntax::SyntaxKind kind,
                                                  std::uint32_t start, std::uint32_t end);

}  // namespace orvane::server::lsp::code_actions
