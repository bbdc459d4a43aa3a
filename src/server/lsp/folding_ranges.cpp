// Repeats are found through a hash set: a pairwise search is quadratic in the ranges of a
// large file. The answer keeps the order ranges were found in.
#include "server/lsp/folding_ranges.hpp"

#include <tuple>
#include <unordered_set>

#include "server/lsp/positions.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::server::lsp {

namespace {

using syntax::SyntaxKind;

// Collects folds from three passes over one parsed document and then drops repeats. node_ranges
// handles blocks and branches, comment_ranges joins neighbouring line comments, and string_ranges
// handles strings over several lines; each appends to the same vector, and folding_ranges keeps
// the first of any folds with an equal FoldKey. The passes share one LineTable, which must be
// built from the text the tree was parsed from. Lines are computed from a range's last byte rather
// than its end, so a range ending just after a newline does not reach into the next line.
bool folds_as_block(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::FunctionDefinition:
    case SyntaxKind::DoBlock:
    case SyntaxKind::WhileLoop:
    case SyntaxKind::RepeatUntilLoop:
    case SyntaxKind::ForCountLoop:
    case SyntaxKind::ForInLoop:
    case SyntaxKind::TableConstructor:
    case SyntaxKind::IfChain:
      return true;
    default:
      return false;
  }
}

bool folds_as_branch(SyntaxKind kind) { return kind == SyntaxKind::IfBranch || kind == SyntaxKind::ElseBranch; }

bool is_fold_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::uint32_t fold_line_of(const LineTable& lines, std::uint32_t offset) {
  return lines.line_col(std::min(offset, lines.text_length())).line;
}

// The last byte of a range: its end minus one, never before its start.
std::uint32_t fold_last_byte(std::uint32_t start, std::uint32_t end) { return end > start ? end - 1 : start; }

// Only the opening is examined, so "--[[" and "--[==[" both qualify.
bool is_block_comment(std::string_view text) { return text.size() > 2 && text.starts_with("--["); }

// What makes two folds the same. start_character and collapsed_text are left out, so folds that
// differ only there count as repeats.
struct FoldKey {
  std::uint32_t start_line, end_line;
  std::optional<std::uint32_t> end_character;
  bool comment;
  bool operator==(const FoldKey&) const = default;
};

struct FoldKeyHash {
  std::size_t operator()(const FoldKey& k) const {
    std::size_t h = k.start_line * 0x9E3779B97F4A7C15ull;
    h ^= k.end_line + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    // Adding one keeps an end character of 0 apart from an absent one, which contributes 0.
    h ^= (k.end_character ? *k.end_character + 1ull : 0ull) + (h << 6) + (h >> 2);
    return h ^ (k.comment ? 0x5bd1e995u : 0u);
  }
};

void node_ranges(const syntax::SyntaxTree& tree, std::string_view text, const LineTable& lines, FoldingMode mode,
                 std::vector<FoldingRange>& out) {
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    const SyntaxKind kind = node.kind();
    const bool block = folds_as_block(kind);
    if (!block && !folds_as_branch(kind)) continue;
    const std::optional<syntax::TextRange> range = node.text_range();
    if (!range) continue;
    const std::uint32_t first = fold_line_of(lines, range->start);
    const std::uint32_t last_byte = fold_last_byte(range->start, range->end);
    const std::uint32_t last = fold_line_of(lines, last_byte);
    if (last < first + (block ? 2u : 1u)) continue;
    if (!block) {
      out.push_back({first, std::nullopt, last, std::nullopt, "region", std::nullopt});
      continue;
    }
    // For a table the closing text starts at its last byte, the brace. For other blocks it starts
    // at the first non-blank character of the last line, so that a whole "until x > 3" is found
    // and not just its end.
    std::uint32_t closing = last_byte;
    if (kind != SyntaxKind::TableConstructor) {
      closing = lines.line_start(last);
      const std::uint32_t line_end = lines.line_end(last);
      while (closing < line_end && is_fold_blank(text[closing])) ++closing;
    }
    FoldingRange fold{first, std::nullopt, last, std::nullopt, "region", std::nullopt};
    if (!mode.line_folding_only) {
      // Ending the fold at the closing text leaves "end" or "}" visible after the folded part.
      fold.end_character = closing_text_at(text, lines, closing, mode.utf8).second;
      if (kind == SyntaxKind::TableConstructor)
        fold.start_character = offset_to_position(text, lines, range->start + 1ull, mode.utf8).character;
    } else if (mode.collapsed_text) {
      // Here the last line is hidden with the rest, so its text is repeated in the placeholder.
      fold.collapsed_text = "\xE2\x8B\xAF" + closing_text_at(text, lines, closing, mode.utf8).first;
    } else {
      fold.end_line = last - 1;
    }
    out.push_back(std::move(fold));
  }
}

void comment_ranges(const syntax::SyntaxTree& tree, const LineTable& lines, std::vector<FoldingRange>& out) {
  const syntax::TokenTable tokens = tree.tokens();
  std::size_t i = 0;
  while (i < tokens.size()) {
    const syntax::TokenData token = tokens[i];
    if (token.kind != SyntaxKind::Comment) {
      ++i;
      continue;
    }
    const syntax::SyntaxToken comment(&tree, static_cast<std::uint32_t>(i));
    const std::uint32_t first = fold_line_of(lines, token.start);
    if (is_block_comment(comment.text())) {
      const std::uint32_t last = fold_line_of(lines, fold_last_byte(token.start, token.end));
      if (last > first) out.push_back({first, std::nullopt, last, std::nullopt, "comment", std::nullopt});
      ++i;
      continue;
    }
    std::uint32_t last = fold_line_of(lines, fold_last_byte(token.start, token.end));
    std::size_t next = i + 1;
    for (; next < tokens.size(); ++next) {
      const syntax::TokenData t = tokens[next];
      // Blank tokens do not end a run by themselves; an empty line does so through the line check
      // below.
      if (t.kind == SyntaxKind::Whitespace || t.kind == SyntaxKind::Newline) continue;
      if (t.kind != SyntaxKind::Comment) break;
      const syntax::SyntaxToken c(&tree, static_cast<std::uint32_t>(next));
      if (is_block_comment(c.text()) || fold_line_of(lines, t.start) != last + 1) break;
      last = fold_line_of(lines, fold_last_byte(t.start, t.end));
    }
    if (last > first) out.push_back({first, std::nullopt, last, std::nullopt, "comment", std::nullopt});
    // The token that ended the run is looked at in its own right.
    i = next;
  }
}

void string_ranges(const syntax::SyntaxTree& tree, const LineTable& lines, std::vector<FoldingRange>& out) {
  const syntax::TokenTable tokens = tree.tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const syntax::TokenData token = tokens[i];
    if (token.kind != SyntaxKind::String) continue;
    const std::uint32_t first = fold_line_of(lines, token.start);
    const std::uint32_t last = fold_line_of(lines, fold_last_byte(token.start, token.end));
    if (last >= first + 2) out.push_back({first, std::nullopt, last - 1, std::nullopt, "region", std::nullopt});
  }
}

}  // namespace

// Absent optional values are left out of the object rather than written as null.
void to_json(nlohmann::json& j, const FoldingRange& range) {
  j = nlohmann::json::object();
  j["startLine"] = range.start_line;
  if (range.start_character) j["startCharacter"] = *range.start_character;
  j["endLine"] = range.end_line;
  if (range.end_character) j["endCharacter"] = *range.end_character;
  j["kind"] = range.kind;
  if (range.collapsed_text) j["collapsedText"] = *range.collapsed_text;
}

// For a line "  end)  " and the offset of its "e", this gives "end)" and character 2. An offset
// within the trailing blanks gives an empty text.
std::pair<std::string, std::uint32_t> closing_text_at(std::string_view text, const LineTable& lines,
                                                      std::uint32_t offset, bool utf8) {
  const std::uint32_t at = clamp_offset(text, offset);
  const std::uint32_t line = lines.line_col(at).line;
  std::uint32_t end = lines.line_end(line);
  while (end > at && (is_fold_blank(text[end - 1]) || text[end - 1] == '\n')) --end;
  return {std::string(text.substr(at, end - at)), offset_to_position(text, lines, at, utf8).character};
}

std::vector<FoldingRange> folding_ranges(const syntax::SyntaxTree& tree, std::string_view text, FoldingMode mode) {
  const LineTable lines(text);
  std::vector<FoldingRange> found;
  node_ranges(tree, text, lines, mode, found);
  comment_ranges(tree, lines, found);
  string_ranges(tree, lines, found);
  std::unordered_set<FoldKey, FoldKeyHash> seen;
  std::vector<FoldingRange> out;
  out.reserve(found.size());
  for (FoldingRange& range : found) {
    // The first range found wins, so the order of the three calls above decides which is kept. Two
    // tables opened on one line and closed on another are one fold when only lines count.
    if (seen.insert(FoldKey{range.start_line, range.end_line, range.end_character, range.kind == "comment"}).second)
      out.push_back(std::move(range));
  }
  return out;
}

}  // namespace orvane::server::lsp
