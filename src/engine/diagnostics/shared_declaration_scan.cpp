// One annotation-declaration scan per runner pass.
#include "engine/diagnostics/shared_declaration_scan.hpp"

#include <utility>

namespace orvane::engine::diagnostics {

namespace {

// Shares one scan of a tree's annotation declarations among the calls made while a
// SharedDeclarationScan is alive on the thread. This pointer names the innermost one, and each
// destructor restores its predecessor, so instances must be destroyed in reverse order.
thread_local SharedDeclarationScan* current_scan = nullptr;

}  // namespace

SharedDeclarationScan::SharedDeclarationScan(const syntax::SyntaxTree& tree) : tree_(&tree), outer_(current_scan) {
  current_scan = this;
}

SharedDeclarationScan::SharedDeclarationScan(const syntax::SyntaxTree& tree,
                                             std::shared_ptr<const annotations::FileAnnotationIndex> made)
    : tree_(&tree), scan_(std::move(made)), outer_(current_scan) {
  current_scan = this;
}

SharedDeclarationScan::~SharedDeclarationScan() { current_scan = outer_; }

std::shared_ptr<const annotations::FileAnnotationIndex> file_annotation_declarations(const syntax::SyntaxTree& tree) {
  SharedDeclarationScan* shared = current_scan;
  // Trees are matched by address: a call for another tree scans afresh and leaves the kept scan
  // alone.
  if (shared && shared->tree_ == &tree) {
    // Empty until the first call, unless the constructor was given a finished scan.
    if (!shared->scan_)
      shared->scan_ = std::make_shared<const annotations::FileAnnotationIndex>(
          annotations::scan_file_annotation_declarations(tree, tree.root().index()));
    return shared->scan_;
  }
  return std::make_shared<const annotations::FileAnnotationIndex>(
      annotations::scan_file_annotation_declarations(tree, tree.root().index()));
}

}  // namespace orvane::engine::diagnostics
