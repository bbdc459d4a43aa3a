// Small line and table transforms that several stub writers share.
#include "stub_gen/line_transforms.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace orvane::stub_gen {

std::vector<std::string_view> split_text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> doc_tag_lines(std::string_view text) {
  std::vector<std::string> tagged;
  for (std::string_view line : split_text_lines(text)) {
    if (line.starts_with("---@param") || line.starts_with("---@return")) tagged.emplace_back(line);
  }
  return tagged;
}

std::vector<std::string> comment_out_matching_lines(std::string_view text, const platform::Regex& pattern) {
  std::vector<std::string> out;
  for (std::string_view line : split_text_lines(text)) {
    out.push_back(pattern.find(line) ? "--" + std::string(line) : std::string(line));
  }
  return out;
}

TemplateSourceLink template_source_link(std::string_view file_text, std::optional<std::size_t> element_offset,
                                        std::string_view repository_base, std::string_view commit,
                                        const std::vector<std::string>& path_components) {
  TemplateSourceLink result;
  if (element_offset) {
    std::size_t position = std::min(*element_offset, file_text.size());
    std::size_t open = file_text.rfind('<', position);
    if (open != std::string_view::npos) {
      result.line = 1 + static_cast<std::size_t>(std::count(file_text.begin(), file_text.begin() + open, '\n'));
    }
  }
  std::string path;
  for (const std::string& component : path_components) {
    if (!path.empty()) path += '/';
    path += component;
  }
  result.link = fmt::format("{}/blob/{}/{}#L{}", repository_base, commit, path, result.line);
  return result;
}

}  // namespace orvane::stub_gen
