// Annotation lines found by their text.
#include "engine/analysis/comment_search.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

bool annotation_line_matches(std::string_view, std::string_view) {
  platform::invariant_stop("annotation_line_matches is not built yet");
}
bool find_in_comment_text(std::string_view, std::string_view) {
  platform::invariant_stop("find_in_comment_text is not built yet");
}
std::optional<syntax::TextRange> find_annotation_in_subtree(const syntax::SyntaxTree&, const syntax::SyntaxNode&, std::string_view, std::string_view, std::size_t) {
  platform::invariant_stop("find_annotation_in_subtree is not built yet");
}
std::optional<syntax::TextRange> find_class_field_annotation(const syntax::SyntaxTree&, const syntax::SyntaxNode&, std::string_view, std::string_view, bool) {
  platform::invariant_stop("find_class_field_annotation is not built yet");
}

}  // namespace orvane::engine::analysis
