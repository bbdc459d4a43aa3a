// Global functions and global-table members that no file of the workspace refers to, and
// their `unused-function` diagnostics.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"

namespace orvane::engine::diagnostics {

// One function nobody uses, reported over [start, end) of `file`.
struct UnusedFunctionCandidate {
  std::string file;
  std::string name;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // Found through the qualified function names rather than the global-name table.
  bool is_member = false;
  friend bool operator==(const UnusedFunctionCandidate&, const UnusedFunctionCandidate&) = default;
};

// The scanned global defines a function: `function N()`, or a function value assigned to N.
bool declares_function_value(const annotations::ExternalGlobal& global);

// The command's form: walks the scanned globals in order, then appends the members.
std::vector<UnusedFunctionCandidate> find_unused_global_functions(std::span<const annotations::ExternalGlobal> globals,
                                                                  const analysis::model::PreResolvedGlobals& workspace,
                                                                  const WorkspaceReferenceIndex& index,
                                                                  const ReferenceExclusion& excluded);

// The server's form: walks the workspace layer's global names (in name order, so that the
// list never depends on hashing), then appends the members.
std::vector<UnusedFunctionCandidate> find_unused_workspace_functions(
    const analysis::model::PreResolvedGlobals& workspace, const WorkspaceReferenceIndex& index,
    const ReferenceExclusion& excluded);

// Workspace-layer functions known by a qualified name that no record names, in name order.
// A method whose short name several owners define is left out: a call through `self` may
// reach any of them.
std::vector<UnusedFunctionCandidate> find_unused_member_functions(const analysis::model::PreResolvedGlobals& workspace,
                                                                  const WorkspaceReferenceIndex& index,
                                                                  const ReferenceExclusion& excluded);

// The candidates' diagnostics by defining file, each file's list in candidate order.
std::map<std::string, std::vector<Diagnostic>> push_unused_function_diagnostics(
    std::span<const UnusedFunctionCandidate> candidates);

}  // namespace orvane::engine::diagnostics
