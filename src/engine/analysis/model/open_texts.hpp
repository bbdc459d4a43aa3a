// The editor's texts of the open documents, keyed by path, shared with analysis threads.
#pragma once

#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/path_key.hpp"

namespace orvane::engine::analysis::model {

struct OpenTexts {
  mutable std::shared_mutex mutex;
  core::PathMap<std::string> texts;

  // A copy of the editor's text of `path`, when the document is open.
  std::optional<std::string> text_of(std::string_view path) const {
    std::shared_lock lock(mutex);
    auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace orvane::engine::analysis::model
