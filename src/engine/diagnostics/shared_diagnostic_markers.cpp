// One search for the diagnostic marker of each comment per runner pass.
#include "engine/diagnostics/shared_diagnostic_markers.hpp"

#include "engine/diagnostics/shared_comment_list.hpp"

namespace orvane::engine::diagnostics {

namespace {

std::shared_ptr<const CommentMarkers> search_markers(const syntax::SyntaxTree& tree) {
  const std::shared_ptr<const CommentList> comments = comments_in_order(tree);
  auto markers = std::make_shared<CommentMarkers>();
  const std::string_view source = tree.source();
  // Every marker holds its tag: a file without the tag has none, found by one search.
  if (source.find("@diagnostic") == std::string_view::npos) {
    markers->resize(comments->comments.size());
    return markers;
  }
  markers->reserve(comments->comments.size());
  for (const ListedComment& comment : comments->comments)
    markers->push_back(annotations::find_diagnostic_marker(source.substr(comment.start, comment.end - comment.start)));
  return markers;
}

}  // namespace

std::shared_ptr<const CommentMarkers> diagnostic_markers(const syntax::SyntaxTree& tree) {
  return SharedDiagnosticMarkers::shared(tree, search_markers);
}

}  // namespace orvane::engine::diagnostics
