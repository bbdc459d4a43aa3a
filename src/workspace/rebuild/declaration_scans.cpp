// The rebuild's declaration scans and their per-thread replacement.
#include "workspace/rebuild/declaration_scans.hpp"

#include <utility>

#include "engine/annotations/file_scan.hpp"

namespace orvane::workspace {
namespace {

thread_local DeclarationScanner replaced_scanner;

}  // namespace

DeclarationScans scan_declarations(const syntax::SyntaxTree& tree, const std::filesystem::path& path,
                                   bool correlated_overloads, bool implicit_protected_prefix,
                                   const engine::annotations::GlobalCreators& global_creators) {
  DeclarationScans s;
  s.globals = engine::annotations::scan_globals(tree, 0, path, !correlated_overloads, !implicit_protected_prefix,
                                                global_creators);
  s.patterns = engine::annotations::scan_dynamic_global_patterns(tree, 0);
  s.annotations = engine::annotations::scan_file_annotation_declarations(tree, 0);
  return s;
}

DeclarationScans run_declaration_scans(const syntax::SyntaxTree& tree, const std::filesystem::path& path,
                                       bool correlated_overloads, bool implicit_protected_prefix,
                                       const engine::annotations::GlobalCreators& global_creators) {
  if (replaced_scanner) {
    return replaced_scanner(tree, path, correlated_overloads, implicit_protected_prefix, global_creators);
  }
  return scan_declarations(tree, path, correlated_overloads, implicit_protected_prefix, global_creators);
}

ScopedDeclarationScanner::ScopedDeclarationScanner(DeclarationScanner scanner)
    : previous_(std::exchange(replaced_scanner, std::move(scanner))) {}

ScopedDeclarationScanner::~ScopedDeclarationScanner() { replaced_scanner = std::move(previous_); }

}  // namespace orvane::workspace
