// The declaration scans of one file as the incremental rebuild runs them, replaceable per
// thread so a failing scan can be shown.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/global_scan.hpp"
#include "syntax/tree.hpp"

namespace orvane::workspace {

struct DeclarationScans {
  engine::annotations::GlobalScanResult globals;
  std::vector<std::string> patterns;
  engine::annotations::FileAnnotationIndex annotations;
};

// `correlated_overloads` and `implicit_protected_prefix` are the file's settings; the global
// scan gets both negated, as at start-up.
DeclarationScans scan_declarations(const syntax::SyntaxTree& tree, const std::filesystem::path& path,
                                   bool correlated_overloads, bool implicit_protected_prefix,
                                   const engine::annotations::GlobalCreators& global_creators);

using DeclarationScanner = std::function<DeclarationScans(const syntax::SyntaxTree&, const std::filesystem::path&,
                                                          bool, bool, const engine::annotations::GlobalCreators&)>;

// The scans the rebuilds of this thread run: `scan_declarations` unless replaced.
DeclarationScans run_declaration_scans(const syntax::SyntaxTree& tree, const std::filesystem::path& path,
                                       bool correlated_overloads, bool implicit_protected_prefix,
                                       const engine::annotations::GlobalCreators& global_creators);

// Replaces the rebuilds' scans on this thread while alive.
class ScopedDeclarationScanner {
 public:
  explicit ScopedDeclarationScanner(DeclarationScanner scanner);
  ~ScopedDeclarationScanner();
  ScopedDeclarationScanner(const ScopedDeclarationScanner&) = delete;
  ScopedDeclarationScanner& operator=(const ScopedDeclarationScanner&) = delete;

 private:
  DeclarationScanner previous_;
};

}  // namespace orvane::workspace
