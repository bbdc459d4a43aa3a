// Small line and table transforms that several stub writers share.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// The lines of `text` cut at line feeds (a carriage return before one goes with it);
// a final line feed leaves no empty line after it.
std::vector<std::string_view> split_text_lines(std::string_view text);

// Every line beginning with "---@param" or "---@return", in text order.
std::vector<std::string> doc_tag_lines(std::string_view text);

// One line per line of `text`: "--" in front when `pattern` matches somewhere in it.
std::vector<std::string> comment_out_matching_lines(std::string_view text, const platform::Regex& pattern);

struct TemplateSourceLink {
  std::size_t line = 1;
  std::string link;
};

// The 1-based line of the "<" that opens the element at `element_offset`, and the
// repository link "{base}/blob/{commit}/{path}#L{line}" to it.
TemplateSourceLink template_source_link(std::string_view file_text, std::optional<std::size_t> element_offset,
                                        std::string_view repository_base, std::string_view commit,
                                        const std::vector<std::string>& path_components);

// Drains `table` and gives, in its order, the entries whose key is not in `known`.
template <class Table>
std::vector<typename Table::value_type> filter_out_known_names(Table& table, const NameSet& known) {
  std::vector<typename Table::value_type> kept;
  while (!table.empty()) {
    auto node = table.extract(table.begin());
    if (known.empty() || !known.contains(node.key())) kept.emplace_back(std::move(node.key()), std::move(node.mapped()));
  }
  return kept;
}

}  // namespace orvane::stub_gen
