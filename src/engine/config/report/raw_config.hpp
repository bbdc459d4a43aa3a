// The records of a .orvanerc.json file as written, before validation, and the
// strict reader that fills them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/report/setting_path.hpp"

namespace orvane::engine::config {

using StringList = std::vector<std::string>;
// Code to severity name; a repeated code keeps its later value.
using SeverityMap = std::map<std::string, std::string>;

struct RawDiagnosticsConfig {
  std::optional<StringList> disable;
  std::optional<StringList> enable;
  std::optional<SeverityMap> severity;
};

struct RawGlobalsConfig {
  std::optional<StringList> read;
  std::optional<StringList> write;
  std::optional<bool> allow_slash_commands;
  std::optional<bool> allow_binding_globals;
};

struct RawInferenceConfig {
  std::optional<bool> backward_param_types;
  std::optional<bool> correlated_return_overloads;
  std::optional<bool> implicit_protected_prefix;
};

struct RawHintConfig {
  std::optional<bool> enable;
  std::optional<bool> parameter_names;
  std::optional<bool> variable_types;
  std::optional<bool> function_return_types;
  std::optional<bool> for_variable_types;
  std::optional<bool> parameter_types;
  std::optional<bool> chained_return_types;
};

struct RawCodeLensConfig {
  std::optional<bool> enable;
  std::optional<bool> references;
  std::optional<bool> implementations;
  std::optional<bool> overrides;
};

struct RawCompletionConfig {
  std::optional<bool> snippets;
  std::optional<bool> call_snippets;
};

struct RawEditorConfig {
  std::optional<bool> auto_insert_end;
};

struct RawConfig {
  // "$schema" is read and dropped.
  std::optional<StringList> ignore;
  std::optional<StringList> library;
  std::optional<RawDiagnosticsConfig> diagnostics;
  std::optional<bool> framexml;
  std::optional<RawGlobalsConfig> globals;
  std::optional<StringList> flavors;
  std::optional<RawInferenceConfig> inference;
  std::optional<RawHintConfig> hint;
  std::optional<RawCodeLensConfig> code_lens;
  std::optional<RawCompletionConfig> completion;
  std::optional<bool> addon_root;
  std::optional<StringList> plugins;
  std::optional<RawEditorConfig> editor;
};

// A reading error: the message without its location, the 1-based line and
// the byte column (0 for a place just after a line break).
struct JsonReadError {
  std::string message;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  // True for the type, length and duplicate errors about a value, false for
  // syntax errors, the nesting limit and trailing text.
  bool data_error = false;

  // "<message> at line L column K".
  std::string display() const;
};

using UnknownKeySink = std::function<void(const ReaderPathLink&)>;

struct RawConfigReading {
  std::optional<RawConfig> config;     // set on success
  std::optional<JsonReadError> error;  // set on failure
};

// Reads the whole text as a RawConfig; nothing but white space may follow the
// value. The sink hears every unknown key when it is met.
RawConfigReading read_raw_config(std::string_view text, const UnknownKeySink& sink);

// Nesting limit of the reader and of the position scan.
inline constexpr int JSON_NESTING_LIMIT = 128;

}  // namespace orvane::engine::config
