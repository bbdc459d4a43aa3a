// Captured locals: the pre-pass that finds where each local is assigned (and in
// which function), and the entry versions a function body gets for captured locals
// assigned where the body cannot see in order.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/entry_version_index.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

struct CaptureResult {
  CaptureMap capture_map;
  model::StringSet captured_names;
  std::vector<CaptureReach> reach;
};
CaptureResult capture_prepass(const syntax::SyntaxTree& tree);

namespace capture_prepass_detail {
class Prepass;
}

// The same pass fed the root block's child nodes one by one, in order (the root must be a
// block), so a pass over the top-level statements runs it as it goes and the tree is
// read once for both.
class RootCaptureScan {
 public:
  explicit RootCaptureScan(const syntax::SyntaxTree& tree);
  ~RootCaptureScan();
  RootCaptureScan(const RootCaptureScan&) = delete;
  RootCaptureScan& operator=(const RootCaptureScan&) = delete;

  void visit(std::uint32_t root_child);
  // What capture_prepass answers, once every child was visited.
  CaptureResult finish();

 private:
  std::unique_ptr<capture_prepass_detail::Prepass> prepass_;
};

// Whether a body starting at `function_start` can need an entry version: some local declared
// up to there is assigned in another function or after that start.
bool entry_versions_possible(const std::vector<CaptureReach>& reach, TextSize function_start);

// Whether an assignment site can change what a body starting at `function_start` sees
// after it was entered: the plain test, which the index's site summary answers for all
// sites of an entry at once.
bool site_is_relevant(const AssignmentSite& site, const CaptureEntry& entry, TextSize function_start,
                      bool visible_is_nil);

// On the first visit of a function body's outermost block. Parameters never get entry
// versions, and a body that no local can need one for (entry_versions_possible) is left at once.
void make_entry_versions(AnalysisContext& ctx, EntryVersionIndex& index, FunctionIndex function,
                         const syntax::SyntaxNode& block, ScopeIndex scope);

}  // namespace orvane::engine::analysis::ir
