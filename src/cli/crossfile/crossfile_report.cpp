// The text of one folder's section: the optional access listing, the summary, the receivers,
// the function lines and one block per remaining disagreement.
#include "cli/crossfile/crossfile_report.hpp"

#include <algorithm>

#include "cli/crossfile/folding.hpp"
#include "cli/crossfile/report_helpers.hpp"
#include "engine/config/path_key.hpp"

namespace orvane::cli::crossfile {

namespace {

// Builds the text of a folder's section by appending to one string, with each helper adding whole
// lines. The report starts with the summary and the receiver totals, then puts function typing
// disagreements on one line per reason, and gives the other disagreements a block each. Lists are
// cut at fixed lengths, but the counts printed beside them cover the full list. The access listing
// is a separate entry point that prints one record per line and shares the location and path
// formatting.
constexpr std::string_view kArrow = " \xE2\x86\x92 ";
constexpr std::string_view kMore = ", \xE2\x80\xA6";
constexpr std::string_view kLineTimes = "  \xC3\x97";
// These limits cap how many entries are written out; the comparisons with `size()` below decide
// whether a mark for the rest follows, so both must use the same constant.
constexpr std::size_t kFunctionsShown = 8;
constexpr std::size_t kFilesShown = 3;
constexpr std::size_t kChildrenShown = 5;

void append_joined(std::string& out, const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(parts[i]);
  }
}

// Zero takes the plural form, as in `0 files`.
std::string_view plural(std::uint64_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

// Writes a single line, for example `src: 12 global and field accesses in 3 files; 5 of them on 2
// paths used by more than one file, 1 of which disagrees`. Each noun or verb follows the number
// printed just before it.
void append_summary(std::string& out, const FolderReport& report) {
  const FolderCounters& c = report.counters;
  out.append(engine::config::path_text_lossy(report.folder));
  out.append(": ").append(std::to_string(c.accesses)).push_back(' ');
  out.append(plural(c.accesses, "global or field access", "global and field accesses"));
  out.append(" in ").append(std::to_string(c.files)).push_back(' ');
  out.append(plural(c.files, "file", "files"));
  out.append("; ").append(std::to_string(c.shared_accesses)).append(" of them on ");
  out.append(std::to_string(c.shared_paths)).push_back(' ');
  out.append(plural(c.shared_paths, "path", "paths"));
  out.append(" used by more than one file, ").append(std::to_string(c.disagreements)).append(" of which ");
  out.append(plural(c.disagreements, "disagrees", "disagree"));
  out.push_back('\n');
}

// Adds up the counts first, so that a folder where every access has a path gets no line at all.
// The map iterates in enumerator order: Untyped 4 and BuiltIn 2 give `6 have no path, their
// receiver being untyped 4, built-in 2`.
void append_receivers(std::string& out, const std::map<ReceiverKind, std::uint64_t>& receivers) {
  std::uint64_t total = 0;
  for (const auto& [kind, count] : receivers) total += count;
  if (total == 0) return;
  out.append("  ").append(std::to_string(total)).append(" have no path, their receiver being ");
  bool first = true;
  for (const auto& [kind, count] : receivers) {
    if (!first) out.append(", ");
    first = false;
    out.append(receiver_name(kind)).push_back(' ');
    out.append(std::to_string(count));
  }
  out.push_back('\n');
}

// Gathers the disagreements with this reason in the order of `top` and writes nothing if there are
// none. The number in front is the full count: with 10 matches it says 10 functions, lists up to 8
// and ends with the mark for more. `listed` points into `top`, which must stay unchanged
// meanwhile.
void append_function_line(std::string& out, const std::vector<PathDisagreement>& top, DisagreementReason reason) {
  std::vector<const PathDisagreement*> listed;
  for (const PathDisagreement& d : top) {
    if (d.reason == reason) listed.push_back(&d);
  }
  if (listed.empty()) return;
  out.append("  ").append(std::to_string(listed.size())).push_back(' ');
  out.append(plural(listed.size(), "function", "functions"));
  out.append(" with ").append(reason_label(reason)).append(": ");
  append_joined(out, format_path_counts(listed, kFunctionsShown));
  if (listed.size() > kFunctionsShown) out.append(kMore);
  out.push_back('\n');
}

// Writes one type text with its total number of sites and one sample location per file. Seven
// sites spread over five files print 7 as the site count, `in 5 files`, up to three locations and
// then `+2 files`.
void append_type_line(std::string& out, const FolderReport& report, const std::string& text,
                      const std::vector<AccessSite>& sites) {
  // First site per file, files in file order.
  std::vector<AccessSite> firsts;
  for (const AccessSite& site : sites) {
    // Sites arrive in gathering order, so the one kept for a file is the first gathered there.
    const bool seen = std::any_of(firsts.begin(), firsts.end(), [&](const AccessSite& s) { return s.file == site.file; });
    if (!seen) firsts.push_back(site);
  }
  std::stable_sort(firsts.begin(), firsts.end(), [](const AccessSite& a, const AccessSite& b) { return a.file < b.file; });
  const std::uint64_t files = firsts.size();
  out.append("    ").append(text).append(kLineTimes).append(std::to_string(sites.size()));
  out.append(" in ").append(std::to_string(files)).push_back(' ');
  out.append(plural(files, "file", "files")).append(": ");
  append_joined(out, format_access_locations(firsts, kFilesShown, report.files, report.folder));
  // `files` is unsigned; the test keeps the subtraction from wrapping when there are fewer files
  // than the limit.
  if (files > kFilesShown) out.append(", +").append(std::to_string(files - kFilesShown)).append(" files");
  out.push_back('\n');
}

// Starts with an empty line that sets the block apart from the text before it, then gives the path
// with its reason, one line per type text, and the paths folded under it. The formatted parent
// path is kept because the child paths are written relative to it.
void append_block(std::string& out, const FolderReport& report, const PathDisagreement& d) {
  const std::string path_text = format_access_path(d.path);
  out.push_back('\n');
  out.append(path_text).append("  [").append(reason_label(d.reason)).append("]\n");
  for (const PathTypes::value_type* line : ordered_type_lines(d.types)) {
    append_type_line(out, report, line->first, line->second);
  }
  if (d.children.empty()) return;
  std::vector<const PathDisagreement*> children;
  children.reserve(d.children.size());
  for (const PathDisagreement& child : d.children) children.push_back(&child);
  out.append("    and ").append(std::to_string(children.size())).push_back(' ');
  out.append(plural(children.size(), "path", "paths")).append(" under it: ");
  append_joined(out, format_subpath_counts(children, kChildrenShown, path_text));
  // The count before the list already includes the children cut off here.
  if (children.size() > kChildrenShown) out.append(kMore);
  out.push_back('\n');
}

}  // namespace

// Turns each record into location, path and type text. An access without a path shows its receiver
// in parentheses instead, such as `(untyped)`.
std::string access_listing(std::span<const AccessRecord> records, std::span<const std::filesystem::path> files,
                           const std::filesystem::path& folder) {
  std::string out;
  for (const AccessRecord& record : records) {
    // The values follow the member order of `AccessLocation`: file, line, column, write flag. The
    // formatter takes a span of locations, so this single one is passed as a span of length one.
    const AccessLocation at{record.file, record.line, record.column, static_cast<std::uint8_t>(record.is_write)};
    out.append(format_access_locations(std::span(&at, 1), 1, files, folder).front());
    out.push_back(' ');
    if (record.path.root == AccessRoot::NoPath) {
      out.append("(").append(receiver_name(record.path.receiver)).append(")");
    } else {
      out.append(format_access_path(record.path));
    }
    out.append(kArrow).append(record.type_text).push_back('\n');
  }
  out.push_back('\n');
  return out;
}

// Puts the pieces in their fixed order and keeps the order of `top_level` within each, so the
// caller has to sort and fold beforehand.
std::string folder_report_text(const FolderReport& report) {
  std::string out;
  append_summary(out, report);
  append_receivers(out, report.receivers);
  append_function_line(out, report.top_level, DisagreementReason::ParamsTyped);
  append_function_line(out, report.top_level, DisagreementReason::SelfTyped);
  for (const PathDisagreement& d : report.top_level) {
    // Ranks 0 and 1 are Untyped, TypedDifferently and Optional. ParamsTyped and SelfTyped rank
    // higher and already stand in the function lines above, so no top-level disagreement is
    // written twice.
    if (reason_rank(d.reason) <= 1) append_block(out, report, d);
  }
  return out;
}

}  // namespace orvane::cli::crossfile
