// The classes, self fields and callback receivers one changed file makes by code, found again
// for that file alone and only when its text can contain them.
#pragma once

#include <filesystem>

#include "syntax/tree.hpp"

namespace orvane::server::lsp {

struct ServerState;

struct ClassDiscoveryChanges {
  bool pattern_classes = false;
  bool self_fields = false;
  bool callbacks = false;
  bool any() const { return pattern_classes || self_fields || callbacks; }
};

struct ClassDiscoveryInput {
  const syntax::SyntaxTree& tree;
  const std::filesystem::path& path;
  // The file's implicit-protected-prefix setting, as the start-up scans got it.
  bool implicit_protected_prefix = false;
  // The file's globals, classes or aliases changed in this rebuild.
  bool declarations_changed = false;
  bool has_syntax_errors = false;
};

// Rewrites the file's entries of the five class-discovery tables. Each kind runs under the
// failure guard on its own: a failed kind keeps the file's previous entries, counts as
// unchanged, and leaves the other kinds' results standing.
ClassDiscoveryChanges rebuild_class_discovery(ServerState& state, const ClassDiscoveryInput& input);

}  // namespace orvane::server::lsp
