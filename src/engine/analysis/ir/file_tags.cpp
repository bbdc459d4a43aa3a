// Which comment tags the analysed file's text holds anywhere.
#include "engine/analysis/ir/file_tags.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

namespace orvane::engine::analysis::ir {

FileTags file_tags(const AnalysisContext& ctx) {
  if (!ctx.tree) return FileTags{};
  // The weak pointer keeps its control block, so no later tree can pass for the one scanned.
  struct Scan {
    std::weak_ptr<const syntax::SyntaxTree> owner;
    const char* source = nullptr;
    std::size_t size = 0;
    FileTags tags;
  };
  thread_local Scan scan;
  const std::string_view source = ctx.tree->source();
  const bool same_owner = !scan.owner.owner_before(ctx.tree) && !ctx.tree.owner_before(scan.owner);
  if (!same_owner || scan.source != source.data() || scan.size != source.size()) {
    const auto holds = [&](std::string_view tag) { return source.find(tag) != std::string_view::npos; };
    scan = Scan{ctx.tree, source.data(), source.size(), FileTags{holds("@cast"), holds("@correlated"), holds("@type")}};
  }
  return scan.tags;
}

bool type_comment_possible(const AnalysisContext& ctx, const syntax::SyntaxNode& node) {
  return ctx.tree.get() != &node.tree() || file_tags(ctx).type;
}

}  // namespace orvane::engine::analysis::ir
