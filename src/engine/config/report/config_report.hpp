// The outcome of reading one root's .orvanerc.json: its report of problems
// with byte ranges, and the load error of a rejected file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/config/report/root_settings.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::config {

inline constexpr std::string_view CONFIG_FILE_NAME = ".orvanerc.json";

struct ConfigProblem {
  std::string message;
  syntax::TextRange range;  // empty at 0 when the place is unknown
  bool operator==(const ConfigProblem&) const = default;
};

// A diagnostic code as written in "disable", "enable" or as a "severity" key.
struct CodeReference {
  std::string code;
  syntax::TextRange range;
};

// Which settings apply to a root while its file stays broken.
struct ConfigFallback {
  enum class Kind { LastLoaded, EnclosingRoot, Defaults };
  Kind kind = Kind::Defaults;
  std::filesystem::path enclosing_root;  // EnclosingRoot only

  static ConfigFallback last_loaded() { return {Kind::LastLoaded, {}}; }
  static ConfigFallback enclosing(std::filesystem::path root) { return {Kind::EnclosingRoot, std::move(root)}; }
  static ConfigFallback defaults() { return {Kind::Defaults, {}}; }
};

struct ConfigLoadError {
  std::string message;
  syntax::TextRange range;
  ConfigFallback fallback;
};

struct ConfigReport {
  std::filesystem::path path;
  std::string text;
  std::vector<ConfigProblem> problems;
  std::vector<CodeReference> code_references;
  std::optional<ConfigLoadError> load_error;
};

// 1 plus the number of LF bytes before `offset` (clamped to the text).
std::uint32_t line_of_offset(std::string_view text, std::size_t offset);

struct ConfigMissing {};
struct ConfigUnreadable {
  std::filesystem::path path;
  std::string message;
};
struct ConfigLoaded {
  ConfigReport report;
  std::optional<RootSettings> settings;  // none when the file was rejected
};
using ConfigFileOutcome = std::variant<ConfigMissing, ConfigUnreadable, ConfigLoaded>;

}  // namespace orvane::engine::config
