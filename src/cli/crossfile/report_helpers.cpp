// The small renderings and function-type readings of the cross-file type report.
#include "cli/crossfile/report_helpers.hpp"

#include <algorithm>

#include "cli/check_report.hpp"

namespace orvane::cli::crossfile {

namespace {

// Renders access locations and path counts as short strings, and reads function types through the
// parsers in type_texts. The formatters return at most the given limit of entries and leave no
// mark where a list was cut, so a caller that wants to show the remainder must compare sizes
// itself. Plain path counts and prefix-cut path counts share one implementation.
constexpr std::string_view kTimes = " \xC3\x97";

}  // namespace

std::vector<std::string> format_access_locations(std::span<const AccessLocation> locations, std::size_t limit,
                                                 std::span<const std::filesystem::path> files,
                                                 const std::filesystem::path& folder) {
  std::vector<std::string> out;
  const std::size_t n = std::min(limit, locations.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const AccessLocation& at = locations[i];
    // A file number outside the list gives an empty path instead of an out-of-range read, so the
    // text then starts with the colon, as in ":12:3".
    std::string text = at.file < files.size() ? check_display_path(folder, files[at.file]) : std::string();
    text.push_back(':');
    text.append(std::to_string(at.line));
    text.push_back(':');
    text.append(std::to_string(at.column));
    if (at.is_write) text.append(" (write)");
    out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::string> normalize_param_texts(const std::vector<std::string_view>& params) {
  // Depth 0 treats this as an outermost list, leaving the full nesting allowance for function
  // types inside it.
  return normalize_param_list(params, 0);
}

std::size_t max_typed_param_count(std::span<const std::string> texts) {
  std::size_t most = 0;
  // Texts that are not closed function types count as 0, as does an empty span. For "fun(a:
  // number, b)" and "fun(a: string, b: string)" the counts are 1 and 2, so the result is 2.
  for (const std::string& text : texts) most = std::max(most, count_typed_params(text));
  return most;
}

std::vector<std::string> format_path_counts(std::span<const PathDisagreement* const> records, std::size_t limit) {
  // Each text starts with the empty prefix, and erasing zero bytes leaves it whole.
  return format_subpath_counts(records, limit, {});
}

std::vector<std::string> format_subpath_counts(std::span<const PathDisagreement* const> records, std::size_t limit,
                                               std::string_view prefix) {
  std::vector<std::string> out;
  const std::size_t n = std::min(limit, records.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string text = format_access_path(records[i]->path);
    // The prefix must include its separator: "a." turns "a.b" into "b", while "a" would leave
    // ".b". A text that does not start with the prefix is kept whole.
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    text.append(kTimes);
    text.append(std::to_string(records[i]->count));
    out.push_back(std::move(text));
  }
  return out;
}

// Names and rests in the result are views into the given strings, which must outlive it. An empty
// span gives an empty list, not an absent one.
std::optional<std::vector<FunSignature>> parse_fun_signatures(std::span<const std::string> texts) {
  std::vector<FunSignature> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) {
    std::optional<FunSignature> signature = fun_signature_of(text);
    if (!signature) return std::nullopt;
    out.push_back(std::move(*signature));
  }
  return out;
}

}  // namespace orvane::cli::crossfile
