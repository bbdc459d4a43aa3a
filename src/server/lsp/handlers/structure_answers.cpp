// Symbols and tokens answer from the last analysis and convert against its text; folding and
// on-type formatting follow the newest text, pending edits included.
#include "server/lsp/handlers/structure_answers.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "engine/analysis/queries/document_symbols.hpp"
#include "engine/analysis/queries/semantic_tokens.hpp"
#include "platform/grow_stack.hpp"
#include "server/lsp/folding_ranges.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/on_type_formatting.hpp"
#include "server/lsp/position_encoding.hpp"
#include "server/lsp/positions.hpp"
#include "server/lsp/semantic_token_encoding.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp {

namespace {

using engine::analysis::queries::DocSymbol;
using engine::analysis::queries::DocSymbolKind;

// The pointer refers into `open_documents`, so it holds only while that entry stays. A non-null
// result also tells the callers that `params` is an object.
const OpenDocument* structure_document(LoopContext& ctx, const Json& params) {
  if (!params.is_object()) return nullptr;
  const auto doc = ctx.open_documents.find(params_document_uri(params));
  if (doc == ctx.open_documents.end() || doc->second.is_toc()) return nullptr;
  return &doc->second;
}

// A document is usable when its last analysis holds both its tree and its result.
const DocumentAnalysis* usable_analysis(const OpenDocument& doc) {
  // The returned pointer is borrowed from the document's shared analysis and must not outlive it.
  const DocumentAnalysis* analysis = doc.analysis.get();
  return analysis && analysis->tree && analysis->file ? analysis : nullptr;
}

// The numbers are the protocol's SymbolKind values, so they cannot be renumbered to follow the
// enum here.
int lsp_symbol_kind(DocSymbolKind kind) {
  switch (kind) {
    case DocSymbolKind::Function:
      return 12;
    case DocSymbolKind::Method:
      return 6;
    case DocSymbolKind::Class:
      return 5;
    case DocSymbolKind::Variable:
      return 13;
    case DocSymbolKind::Struct:
      return 23;
  }
  // Reached only by a value outside the listed kinds, which is then reported as a variable.
  return 13;
}

// Converts a symbol and, recursively, its children. `text` and `lines` must be those of the
// analysed tree, since the symbol ranges are byte offsets into it.
Json document_symbol_to_lsp(const DocSymbol& symbol, std::string_view text, const LineTable& lines, bool utf8) {
  // The recursion is as deep as the symbols are nested in the user's document, so each level runs
  // inside `grow_stack` instead of relying on the current stack alone.
  return platform::grow_stack([&] {
    Json out = {{"name", symbol.name},
                {"kind", lsp_symbol_kind(symbol.kind)},
                {"range", offsets_to_range(text, lines, symbol.range.start, symbol.range.end, utf8)},
                {"selectionRange", offsets_to_range(text, lines, symbol.selection_range.start,
                                                    symbol.selection_range.end, utf8)}};
    if (symbol.detail) out["detail"] = *symbol.detail;
    // 1 is the protocol's SymbolTag for deprecated.
    if (symbol.deprecated) out["tags"] = Json::array({1});
    // The optional members are left out rather than sent empty or null; a leaf symbol has no
    // `children` at all.
    if (!symbol.children.empty()) {
      Json children = Json::array();
      for (const DocSymbol& child : symbol.children) children.push_back(document_symbol_to_lsp(child, text, lines, utf8));
      out["children"] = std::move(children);
    }
    return out;
  });
}

// `text` must be the source the tokens were computed from, because the encoder turns their byte
// offsets into line and column steps.
Json encoded_tokens(const std::vector<engine::analysis::queries::SemanticToken>& tokens, std::string_view text) {
  return Json{{"data", encode_semantic_tokens(tokens, text, utf8_positions())}};
}

}  // namespace

// Still answers while edits are pending, unlike the token requests: the ranges then describe the
// analysed text and may trail the editor until the next analysis.
Json answer_document_symbols(LoopContext& ctx, const Json& params) {
  const OpenDocument* doc = structure_document(ctx, params);
  const DocumentAnalysis* analysis = doc ? usable_analysis(*doc) : nullptr;
  if (!analysis) return Json();
  const std::string_view text = analysis->tree->source();
  const LineTable lines(text);
  Json out = Json::array();
  for (const DocSymbol& symbol : engine::analysis::queries::document_symbols(*analysis->file, *analysis->tree))
    out.push_back(document_symbol_to_lsp(symbol, text, lines, utf8_positions()));
  return out;
}

Json answer_folding_ranges(LoopContext& ctx, const Json& params) {
  const OpenDocument* doc = structure_document(ctx, params);
  // Folding works from syntax alone, so a tree without an analysis result is enough here and
  // `usable_analysis` would be too strict.
  if (!doc || !doc->analysis || !doc->analysis->tree) return Json();
  const FoldingMode mode{line_folding_only(), collapsed_text(), utf8_positions()};
  std::vector<FoldingRange> ranges;
  // The analysed tree no longer matches once edits are pending, so the pending text is parsed just
  // for this answer. The new tree is dropped afterwards and the document keeps its old analysis.
  if (doc->pending_text) {
    const syntax::SyntaxTree fresh = syntax::parser::parse(*doc->pending_text);
    ranges = folding_ranges(fresh, *doc->pending_text, mode);
  } else {
    ranges = folding_ranges(*doc->analysis->tree, doc->analysis->tree->source(), mode);
  }
  return Json(ranges);
}

Json answer_semantic_tokens_full(LoopContext& ctx, const Json& params) {
  const OpenDocument* doc = structure_document(ctx, params);
  // With edits pending the answer is null: tokens are encoded relative to one another, and offsets
  // from the older text would colour the wrong places.
  const DocumentAnalysis* analysis = doc && !doc->pending_text ? usable_analysis(*doc) : nullptr;
  if (!analysis) return Json();
  return encoded_tokens(engine::analysis::queries::semantic_tokens(*analysis->file, *analysis->tree),
                        analysis->tree->source());
}

Json answer_semantic_tokens_range(LoopContext& ctx, const Json& params) {
  const OpenDocument* doc = structure_document(ctx, params);
  const DocumentAnalysis* analysis = doc && !doc->pending_text ? usable_analysis(*doc) : nullptr;
  if (!analysis) return Json();
  const auto range_json = params.find("range");
  const std::optional<Range> range = range_json != params.end() ? range_from_json(*range_json) : std::nullopt;
  // A missing `range` and an unreadable one both end here and give null, not the tokens of the
  // whole document.
  if (!range) return Json();
  const std::string_view text = analysis->tree->source();
  const LineTable lines(text);
  // No edits are pending at this point, so the client's positions and the analysed text agree and
  // can be converted directly.
  const std::uint32_t start = position_to_offset(text, lines, range->start, utf8_positions());
  const std::uint32_t end = position_to_offset(text, lines, range->end, utf8_positions());
  return encoded_tokens(
      engine::analysis::queries::semantic_tokens_in_range(*analysis->file, *analysis->tree, start, end), text);
}

Json answer_on_type_formatting(LoopContext& ctx, const Json& params) {
  const OpenDocument* doc = structure_document(ctx, params);
  // No analysis is required, since the edits are computed from text; only a document marked
  // `ANALYSIS_FAILED_RESET` is refused.
  if (!doc || doc->analysis_failed == ANALYSIS_FAILED_RESET) return Json();
  // A URI that yields no file path becomes the empty path, and the setting is then looked up for
  // that.
  const std::string path = uri_to_file_path(params_document_uri(params)).value_or("");
  if (!ctx.state.shared_config_set()->auto_insert_end_for(std::filesystem::path(path))) return Json();
  const auto position_json = params.find("position");
  const std::optional<Position> position =
      position_json != params.end() ? position_from_json(*position_json) : std::nullopt;
  if (!position) return Json();
  // The position refers to the text just typed into, so it must be resolved in the current text
  // and not in the analysed one.
  const std::optional<std::vector<TextEdit>> edits =
      on_type_formatting(doc->current_text(), position->line, position->character, utf8_positions());
  // No edits at all gives null, while an empty list would be sent as an empty array.
  if (!edits) return Json();
  return Json(*edits);
}

}  // namespace orvane::server::lsp
