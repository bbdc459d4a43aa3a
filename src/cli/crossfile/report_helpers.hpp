// The small renderings and function-type readings of the cross-file type report.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/crossfile/disagreement.hpp"
#include "cli/crossfile/type_texts.hpp"

namespace orvane::cli::crossfile {

// "path:line:column" (+ " (write)") for the first `limit` locations; the path relative to
// `folder` when the folder leads it by whole components, else full.
std::vector<std::string> format_access_locations(std::span<const AccessLocation> locations, std::size_t limit,
                                                 std::span<const std::filesystem::path> files,
                                                 const std::filesystem::path& folder);

// Each parameter normalised, then one trailing ": any" cut.
std::vector<std::string> normalize_param_texts(const std::vector<std::string_view>& params);

std::size_t max_typed_param_count(std::span<const std::string> texts);

// "Path ×count" for the first `limit` records.
std::vector<std::string> format_path_counts(std::span<const PathDisagreement* const> records, std::size_t limit);
// The same with `prefix` cut from the front of each path text (compared in bytes).
std::vector<std::string> format_subpath_counts(std::span<const PathDisagreement* const> records, std::size_t limit,
                                               std::string_view prefix);

// The signature of every text, or none as soon as one text is not a closed "fun(" list.
std::optional<std::vector<FunSignature>> parse_fun_signatures(std::span<const std::string> texts);

}  // namespace orvane::cli::crossfile
