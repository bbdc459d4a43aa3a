// The file's annotation declarations, scanned once per runner pass (or taken from the
// finished analysis) and shared by the rules that read them; outside a pass every call
// scans afresh.
#pragma once

#include <memory>

#include "engine/annotations/file_scan.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// While alive, the calls on this thread for `tree` share one scan (the runner opens one
// per pass, so a scan never outlives the tree it read).
class SharedDeclarationScan {
 public:
  explicit SharedDeclarationScan(const syntax::SyntaxTree& tree);
  // Starts from `made`, a scan of `tree` made elsewhere (the analysis prescan's); null
  // leaves the first call to scan.
  SharedDeclarationScan(const syntax::SyntaxTree& tree, std::shared_ptr<const annotations::FileAnnotationIndex> made);
  ~SharedDeclarationScan();
  SharedDeclarationScan(const SharedDeclarationScan&) = delete;
  SharedDeclarationScan& operator=(const SharedDeclarationScan&) = delete;

 private:
  friend std::shared_ptr<const annotations::FileAnnotationIndex> file_annotation_declarations(
      const syntax::SyntaxTree& tree);
  const syntax::SyntaxTree* tree_;
  std::shared_ptr<const annotations::FileAnnotationIndex> scan_;
  SharedDeclarationScan* outer_;
};

std::shared_ptr<const annotations::FileAnnotationIndex> file_annotation_declarations(const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
