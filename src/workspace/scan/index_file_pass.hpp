// The per-file pass of the index build: class discovery, creator calls, callback receivers and
// self fields of one Lua file, from the workspace-wide context built once for all files.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/defclass_index.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/config/config_set.hpp"
#include "workspace/scan/class_discovery_gates.hpp"
#include "workspace/scan/workspace_index.hpp"

namespace orvane::workspace {

// Shared read-only by every file of one pass; each part is empty when its scan is off.
struct IndexPassInputs {
  ClassDiscoveryGates gates;
  // Filled only when the matching gate is on.
  engine::annotations::DefclassIndex defclass;
  engine::annotations::BuiltNameIndex built_names;
  // Empty switches the creator-call search off. Never null.
  const engine::annotations::GlobalCreators* global_creators = nullptr;
  // Registration methods to their event declarations; empty switches the receiver scan off.
  engine::annotations::EventGenerators callback_generators;
  // Classes the self-field scans look for (none: the scans are off), and the declared
  // (class, field) pairs they leave out.
  engine::annotations::ClassNameSet known_classes;
  engine::annotations::ClassFieldSet declared_fields;

  bool class_discovery() const { return gates.any(); }
  bool creators() const { return global_creators != nullptr && !global_creators->empty(); }
  bool callbacks() const { return !callback_generators.empty(); }
  bool self_fields() const { return !known_classes.empty(); }
  // False: no file needs the pass.
  bool any() const { return class_discovery() || creators() || callbacks() || self_fields(); }
};

// Builds the context from the stub index and the workspace's globals and classes (borrowed
// for the call). `global_creators` must outlive the result.
IndexPassInputs make_index_pass_inputs(const engine::annotations::StubScanIndex& stub_index,
                                       engine::annotations::GlobalRefs workspace_globals,
                                       engine::annotations::ClassRefs workspace_classes,
                                       const engine::annotations::GlobalCreators& global_creators);

// What the pass found in one file. A scan that did not run, or failed, leaves its lists empty
// (the pattern classes absent) and the other scans' lists stand.
struct IndexFilePass {
  // Class-pattern records, then built-name records; those with a site carry the file's path.
  std::optional<std::vector<engine::annotations::ClassDeclaration>> pattern_classes;
  std::vector<engine::annotations::ExternalGlobal> created_globals;
  std::vector<engine::annotations::EventRegistration> callback_registrations;
  std::vector<engine::annotations::EventTable> self_calls;
  std::vector<engine::annotations::DiscoveredSelfField> typed_self_fields;
  std::vector<engine::annotations::ExternalGlobal> funcall_self_fields;
  std::vector<engine::annotations::DiscoveredSelfField> bare_self_fields;
};

// Parses `text` again (never reads the disk); each scan runs under the failure guard with the
// declaration-scan phase. The file's protected-prefix setting and add-on name come from
// `config`. Safe on pool threads.
IndexFilePass index_file_pass(const std::filesystem::path& path, std::string_view text,
                              const IndexPassInputs& inputs, const engine::config::ConfigSet& config);
IndexFilePass index_file_pass(const WorkspaceFileScan& file, const IndexPassInputs& inputs,
                              const engine::config::ConfigSet& config);

}  // namespace orvane::workspace
