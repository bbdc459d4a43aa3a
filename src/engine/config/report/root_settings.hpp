// RootSettings: the converted settings of one configured root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/flavor.hpp"
#include "engine/config/global_name_set.hpp"

namespace orvane::engine::config {

// A switch as the file leaves it: false, true or not set.
enum class Tristate : std::uint8_t { False = 0, True = 1, Unset = 2 };

inline Tristate tristate_from(const std::optional<bool>& v) {
  if (!v) return Tristate::Unset;
  return *v ? Tristate::True : Tristate::False;
}

struct RootSettings {
  std::vector<std::string> ignore_patterns;
  std::vector<std::string> library_inside;
  std::vector<std::string> library_outside;
  GlobalNameSet read_globals;
  GlobalNameSet write_globals;
  std::vector<std::filesystem::path> plugin_paths;
  std::set<std::string> disabled_codes;
  std::set<std::string> enabled_codes;
  std::map<std::string, std::uint32_t> severity_overrides;
  bool addon_root = false;
  Tristate framexml = Tristate::Unset;
  Tristate allow_slash_commands = Tristate::Unset;
  Tristate allow_binding_globals = Tristate::Unset;
  Tristate backward_param_types = Tristate::Unset;
  Tristate correlated_return_overloads = Tristate::Unset;
  Tristate implicit_protected_prefix = Tristate::Unset;
  Tristate hint_enable = Tristate::Unset;
  Tristate hint_parameter_names = Tristate::Unset;
  Tristate hint_variable_types = Tristate::Unset;
  Tristate hint_function_return_types = Tristate::Unset;
  Tristate hint_for_variable_types = Tristate::Unset;
  Tristate hint_parameter_types = Tristate::Unset;
  Tristate hint_chained_return_types = Tristate::Unset;
  Tristate code_lens_enable = Tristate::Unset;
  Tristate code_lens_references = Tristate::Unset;
  Tristate code_lens_implementations = Tristate::Unset;
  Tristate code_lens_overrides = Tristate::Unset;
  Tristate completion_snippets = Tristate::Unset;
  Tristate completion_call_snippets = Tristate::Unset;
  Tristate auto_insert_end = Tristate::Unset;
  core::FlavorSet flavors;

  // True when the path matches one of the library entries outside the root
  // (drive-letter case is folded on both sides before matching).
  static bool is_library_path(const RootSettings& settings, const std::filesystem::path& path);
};

}  // namespace orvane::engine::config
