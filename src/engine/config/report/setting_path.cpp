// Text form of setting paths and conversion from the reader's place chain.
#include "engine/config/report/setting_path.hpp"

#include <algorithm>
#include <string_view>

namespace orvane::engine::config {

// Renders setting paths as text and builds them from the reader's chain of links, copying key text
// so that a path can outlive the links. A dot goes in only when text already stands before a key,
// so a path that begins with an index reads [8].enabled.
std::string format_setting_path(const SettingPath& path) {
  std::string out;
  for (const auto& seg : path) {
    if (const auto* key = std::get_if<std::string>(&seg)) {
      if (!out.empty()) out.push_back('.');
      out.append(*key);
    } else {
      out.push_back('[');
      out.append(std::to_string(std::get<std::size_t>(seg)));
      out.push_back(']');
    }
  }
  return out;
}

SettingPath setting_path_from_reader_path(const ReaderPathLink& link) {
  SettingPath out;
  for (const ReaderPathLink* l = &link; l != nullptr; l = l->parent) {
    switch (l->kind) {
      case ReaderPathLink::Kind::Root: l = nullptr; break;
      case ReaderPathLink::Kind::MapKey: out.emplace_back(std::string(l->key)); break;
      case ReaderPathLink::Kind::SeqElement: out.emplace_back(l->index); break;
      case ReaderPathLink::Kind::PassThrough: break;
    }
    // Root's break leaves only the switch; without this one the loop step would read l->parent
    // through a null pointer.
    if (l == nullptr) break;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace orvane::engine::config
