// Doc-comment completion: tag names filtered by what the block documents, the function
// skeleton while only dashes are typed, and a tag's arguments after a blank.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/completion/annotation_arguments.hpp"
#include "engine/analysis/queries/completion/annotation_comment.hpp"
#include "engine/analysis/queries/completion/annotation_tags.hpp"
#include "engine/analysis/queries/completion/annotation_text.hpp"
#include "engine/analysis/queries/completion/function_snippet.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::queries {

namespace {

std::vector<CompletionItem> skeleton_items(const FileAnalysis& file, const syntax::SyntaxToken& comment,
                                           bool snippets) {
  std::vector<CompletionItem> out;
  if (std::optional<CompletionItem> item = annotate_function_snippet(file, comment, snippets))
    out.push_back(std::move(*item));
  return out;
}

}  // namespace

std::vector<CompletionItem> complete_annotation_comment(const FileAnalysis& file, std::string_view text,
                                                        const syntax::SyntaxToken& comment, bool snippets) {
  // The server hands over character boundaries; a cut inside a character is a caller's fault.
  const std::string_view whole = comment.text();
  platform::invariant(text.size() <= whole.size() &&
                          (text.size() == whole.size() || (static_cast<unsigned char>(whole[text.size()]) & 0xC0) != 0x80),
                      "doc-comment completion text does not end on a character boundary");
  const std::size_t dashes = text.find_first_not_of('-');
  if (dashes == std::string_view::npos) return skeleton_items(file, comment, snippets);
  text.remove_prefix(dashes);
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (!text.starts_with('@')) return skeleton_items(file, comment, snippets);
  const std::string_view rest = text.substr(1);
  if (has_blank(rest)) return complete_tag_argument(file, rest, comment);

  const std::uint8_t context = doc_block_context(comment);
  std::vector<CompletionItem> out;
  for (const AnnotationTagInfo& tag : ANNOTATION_TAGS) {
    if (!tag.name.starts_with(rest) || (tag.contexts & context) == 0) continue;
    CompletionItem item;
    item.label = std::string(tag.name);
    item.kind = CompletionItemKind::Keyword;
    item.detail = std::string(tag.description);
    if (snippets && tag.snippet) {
      item.insert_text = std::string(*tag.snippet);
      item.insert_text_format = InsertTextFormat::Snippet;
    }
    out.push_back(std::move(item));
  }
  if (rest.empty()) {
    for (CompletionItem& item : skeleton_items(file, comment, snippets)) out.push_back(std::move(item));
  }
  return out;
}

}  // namespace orvane::engine::analysis::queries
