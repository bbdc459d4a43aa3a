// Entries of XML includes and path-list settings joined onto the folder they are relative to.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::engine::config {

// One path per `file=` entry of an XML file in `folder` (empty when the XML file has no parent).
// Backslashes become "/"; an entry starting with "." or holding ".." is normalised lexically
// after the join, any other entry is joined as written.
std::vector<std::filesystem::path> xml_include_path(std::vector<std::string> entries,
                                                    const std::filesystem::path& folder);

// One path per entry of a path-list setting of the configuration in `folder`: joined, repeated
// separators and inner "." dropped, ".." kept where it is.
std::vector<std::filesystem::path> config_relative_path(std::vector<std::string> entries,
                                                        const std::filesystem::path& folder);

}  // namespace orvane::engine::config
