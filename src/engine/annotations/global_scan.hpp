// The global declaration scan of one file: what the file declares for other files to see.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct GlobalScanResult {
  // In the order the phases produced them.
  std::vector<ExternalGlobal> globals;
  // The class of the file's add-on namespace table, when the file names one.
  std::optional<std::string> namespace_class;
};

// Scans the block `node` (normally the root); any other node kind gives the empty result. A
// pure function of its arguments, safe on any thread. `ignored` is accepted and not read;
// `no_implicit_protected` stops a leading `_` from making a member protected. A node index
// outside the tree is a broken invariant.
GlobalScanResult scan_globals(const syntax::SyntaxTree& tree, std::uint32_t node,
                              const std::optional<std::filesystem::path>& path, bool ignored,
                              bool no_implicit_protected, const GlobalCreators& global_creators);

// The records of `scan_globals` with the defaults: no implicit protection, no creators.
std::vector<ExternalGlobal> run_scan_globals_default(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                     const std::optional<std::filesystem::path>& path);

// Wildcard patterns of globals written under computed names (`_G["Prefix_" .. k] = v` gives
// "Prefix_*"), unique, in first-found order.
std::vector<std::string> scan_dynamic_global_patterns(const syntax::SyntaxTree& tree, std::uint32_t node);

}  // namespace orvane::engine::annotations
