// Summary text and exit status of `check`.
#include "cli/check_summary.hpp"

#include <fmt/format.h>

#include "cli/format_thousands.hpp"

namespace orvane::cli {

namespace {

std::string plural(std::uint64_t count, const char* one, const char* many) {
  // Zero takes the plural form, as in "0 errors".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Empty for "No issues found" when that line is left out.
std::string result_line(const CheckStats& totals, bool show_hints, std::uint64_t unreadable) {
  std::string text;
  // Two errors, one warning and three hints that are not shown give "2 errors, 1 warning (3 hints
  // hidden, use --severity hint)".
  if (totals.errors > 0 || totals.warnings > 0) {
    if (totals.errors > 0) text = plural(totals.errors, "error", "errors");
    if (totals.warnings > 0) {
      if (!text.empty()) text += ", ";
      text += plural(totals.warnings, "warning", "warnings");
    }
  } else if (totals.hints > 0) {
    text = "No errors or warnings";
  } else {
    // `unreadable` is the caller's sum of files and folders, so one unlisted folder is enough to
    // withhold the claim that nothing was found.
    return unreadable == 0 ? "  No issues found\n" : "";
  }
  if (totals.hints > 0) {
    // The conditional covers the whole appended text: shown hints join the comma list, hidden ones
    // go in brackets with the option that reveals them.
    text += show_hints ? ", " + plural(totals.hints, "hint", "hints")
                       : " (" + std::to_string(totals.hints) + " hints hidden, use --severity hint)";
  }
  return "  " + text + "\n";
}

}  // namespace

std::string check_summary(const CheckStats& totals, double seconds, bool show_hints, std::uint64_t unreadable,
                          std::uint64_t unlisted) {
  std::string out = "\n";
  out += fmt::format("Checked {} files ({} lines) in {:.1f}s", totals.files, format_thousands(totals.lines), seconds);
  if (totals.library_skipped > 0) {
    out += " (" + plural(totals.library_skipped, "library file", "library files") + " skipped)";
  }
  out += "\n\n";
  out += "  Functions:     " + format_thousands(totals.functions) + " (" +
         format_thousands(totals.annotated_functions) + " annotated)\n";
  out += "  Classes:       " + format_thousands(totals.classes) + "\n";
  // Skipping the line when there are no symbols avoids dividing zero by zero. Three resolved out
  // of four print as 75.0%.
  if (totals.symbols > 0) {
    const double percent = static_cast<double>(totals.resolved_symbols) / static_cast<double>(totals.symbols) * 100.0;
    out += fmt::format("  Type coverage: {:.1f}% of symbols resolved\n", percent);
  }
  out += "\n";
  out += result_line(totals, show_hints, unreadable + unlisted);
  if (unreadable > 0) {
    out += "  " + plural(unreadable, "file", "files") + " couldn't be read: see the warnings above\n";
  }
  if (unlisted > 0) {
    out += "  " + plural(unlisted, "folder", "folders") + " couldn't be read: see the warnings above\n";
  }
  return out;
}

int check_status(const CheckStats& totals, bool show_hints, std::uint64_t unreadable, std::uint64_t unlisted) {
  // Unread files or folders fail the run even with no problems found, since the check was
  // incomplete.
  if (unreadable > 0 || unlisted > 0 || totals.errors > 0 || totals.warnings > 0) return 1;
  // Hints alone fail the run only when shown: the same three hints give 0 by default and 1 with
  // `show_hints`.
  return totals.hints > 0 && show_hints ? 1 : 0;
}

}  // namespace orvane::cli
