// The extension of a file name: the text after its last dot, when the name has one.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::workspace {

// None for "..", for names without a dot and for names whose only dot comes first (".lua").
inline std::optional<std::string_view> file_name_extension(std::string_view name) {
  if (name == "..") return std::nullopt;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace orvane::workspace
