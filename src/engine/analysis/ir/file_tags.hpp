// Which comment tags the analysed file's text holds anywhere: a scan for a tag the text lacks cannot match.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

struct FileTags {
  bool cast = true;
  bool correlated = true;
  bool type = true;
};

// The tags of `ctx`'s tree, found once per tree and thread (the walk and the table
// lowering ask many times per file).
FileTags file_tags(const AnalysisContext& ctx);

// Whether `node` may carry a `@type` comment: always, for a node of another tree.
bool type_comment_possible(const AnalysisContext& ctx, const syntax::SyntaxNode& node);

}  // namespace orvane::engine::analysis::ir
