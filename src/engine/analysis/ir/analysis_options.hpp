// AnalysisOptions: the per-file settings that the IR build takes, filled by each
// caller from the file's effective configuration.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/flavor.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/config/global_name_set.hpp"

namespace orvane::engine::analysis::ir {

// The file's path, and the byte that keys the file beside it in writer records (0 from every caller).
struct FilePath {
  std::string path{};
  std::uint8_t reserved_flag = 0;
};

struct AnalysisOptions {
  // The store's namespace table of the file's add-on (in place of the store's own).
  std::optional<model::TableIndex> addon_namespace{};
  // The configured `read` and `write` global names (none: empty).
  std::shared_ptr<const config::GlobalNameSet> read_globals{};
  std::shared_ptr<const config::GlobalNameSet> write_globals{};
  // At file level, `...` at position 0 is this name.
  std::optional<std::string> addon_name{};
  // Absent for text without a file: then no cross-file work is done for it.
  std::optional<FilePath> file_path{};
  // Whether the store's FrameXML globals are visible to name lookup.
  bool framexml = true;
  bool allow_slash_commands = true;
  bool allow_binding_globals = true;
  bool backward_param_types = true;
  bool correlated_return_overloads = true;
  // A field whose name begins with `_` is protected.
  bool implicit_protected_prefix = false;
  // The file's configured flavors, and the flavors in force: those, else the add-on manifest's.
  core::FlavorSet file_flavors{};
  core::FlavorSet flavors{};
};

}  // namespace orvane::engine::analysis::ir
