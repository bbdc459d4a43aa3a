// SettingPath: where a key or value stands in a configuration file, and its
// text form ("hint.enabled", "plugins[2]", "[8].enabled").
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace orvane::engine::config {

// A key segment (decoded key text) or an element segment (0-based position).
using SettingPathSegment = std::variant<std::string, std::size_t>;
using SettingPath = std::vector<SettingPathSegment>;

std::string format_setting_path(const SettingPath& path);

// The reader's description of a place: a chain of links from the place back
// to the top-level value. Links live on the reader's stack.
struct ReaderPathLink {
  enum class Kind { Root, MapKey, SeqElement, PassThrough };
  Kind kind = Kind::Root;
  const ReaderPathLink* parent = nullptr;
  std::string_view key;      // MapKey
  std::size_t index = 0;     // SeqElement
};

// Follows the chain to the top; segments come top first.
SettingPath setting_path_from_reader_path(const ReaderPathLink& link);

}  // namespace orvane::engine::config
