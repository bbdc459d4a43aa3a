// Keys of each table constructor, compared as written: a name, or a bracketed string
// literal with its quotes stripped (escapes stay undecoded).
#include "engine/diagnostics/duplicate_index.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/string_literal_key.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

// A view of the tree's source: keys are compared as written, so none is copied.
std::optional<std::string_view> field_key(const syntax::SyntaxNode& field) {
  for (const syntax::SyntaxElement child : field.children()) {
    if (child.is_node()) return std::nullopt;  // a positional value
    switch (child.kind()) {
      case SyntaxKind::Name: return child.as_token().text();
      case SyntaxKind::LeftSquareBracket: return first_string_literal_child_text(field.tree(), field.index());
      case SyntaxKind::Whitespace: case SyntaxKind::Newline: case SyntaxKind::Comment: continue;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// The first range of each key of one constructor: a short list while few (most tables
// have a handful of keys), a hash map past that, so a wide table stays linear.
class FirstKeys {
 public:
  void clear() {
    few_.clear();
    // A used map's clear wipes all its buckets: done only when it holds something.
    if (!many_.empty()) many_.clear();
  }
  // The range of an earlier equal key; none for a key met first, which is kept.
  std::optional<syntax::TextRange> earlier(std::string_view key, syntax::TextRange range) {
    if (many_.empty()) {
      for (const auto& [k, r] : few_)
        if (k == key) return r;
      if (few_.size() < kFew) {
        few_.emplace_back(key, range);
        return std::nullopt;
      }
      for (const auto& [k, r] : few_) many_.emplace(k, r);
      few_.clear();
    }
    if (const auto it = many_.find(key); it != many_.end()) return it->second;
    many_.emplace(key, range);
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kFew = 16;
  // Views of the tree's source, which outlives the pass.
  std::vector<std::pair<std::string_view, syntax::TextRange>> few_;
  std::unordered_map<std::string_view, syntax::TextRange> many_;
};

}  // namespace

void DuplicateIndex::check_file(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& tree,
                                std::vector<Diagnostic>& out) const {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  FirstKeys first;
  for (const std::uint32_t index : by_kind->of(SyntaxKind::TableConstructor)) {
    const syntax::SyntaxNode node(&tree, index);
    first.clear();
    // The fields read in place, in order, rather than listed first: a file has a literal for
    // nearly every table it makes.
    for (const syntax::SyntaxElement child : node.children()) {
      if (!child.is_node() || child.kind() != SyntaxKind::Field) continue;
      const syntax::SyntaxNode field = child.as_node();
      const std::optional<std::string_view> key = field_key(field);
      if (!key || key->find(kReplacement) != std::string::npos) continue;
      const syntax::TextRange range = field.text_range().value_or(syntax::TextRange{0, 0});
      const std::optional<syntax::TextRange> earlier = first.earlier(*key, range);
      if (!earlier) continue;
      push_diagnostic_with_related(codes::DUPLICATE_INDEX, out, "duplicate field '" + std::string(*key) + "'", range.start,
                                   range.end,
                                   {RelatedInfo{"First occurrence here", std::nullopt, earlier->start, earlier->end}});
    }
  }
}

const DiagnosticRule& rule_duplicate_index() {
  static const DuplicateIndex rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
