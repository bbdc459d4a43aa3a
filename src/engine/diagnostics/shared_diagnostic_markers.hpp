// The `---@diagnostic` marker of each listed comment, searched once per runner pass for the
// rules that read directives; outside a pass every call searches afresh.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// One entry per comment of `comments_in_order(tree)`, in the same order.
using CommentMarkers = std::vector<std::optional<annotations::DiagnosticMarker>>;

using SharedDiagnosticMarkers = PassMemo<struct DiagnosticMarkersTag, std::shared_ptr<const CommentMarkers>>;

std::shared_ptr<const CommentMarkers> diagnostic_markers(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
