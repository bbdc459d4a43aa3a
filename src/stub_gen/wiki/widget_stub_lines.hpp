// Reading a widget stub file and cutting annotation lines into words, shared by
// the widget method scan and the enrichment that edits the same files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

// The whole file when it can be read and is UTF-8; nothing otherwise.
std::optional<std::string> read_widget_stub_file(const std::filesystem::path& path);

// The non-empty runs between Unicode white space, in order.
std::vector<std::string_view> split_unicode_words(std::string_view text);

}  // namespace orvane::stub_gen
