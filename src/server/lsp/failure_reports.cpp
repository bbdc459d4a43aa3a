// The once-per-turn user report of the internal-error queue and the failed request's reply.
#include "server/lsp/failure_reports.hpp"

#include <algorithm>

#include "server/lsp/uri.hpp"
#include "server/lsp/utf8_text.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp {

namespace {

constexpr std::size_t kMaxShownFailureBytes = 300;

// Each sentence starts with a space because it is appended straight after the full stop of the
// window's first sentence. Phases without a sentence of their own add nothing.
std::string_view consequence(workspace::IsolationPhase::Tag tag) {
  switch (tag) {
    case workspace::IsolationPhase::Tag::Analyzing:
      return " Its diagnostics and other features are unavailable until it changes.";
    case workspace::IsolationPhase::Tag::BuildingDiagnostics:
      return " Its diagnostics are unavailable until it changes.";
    case workspace::IsolationPhase::Tag::ScanningDeclarations:
      return " Other files may not see what it declares until it changes.";
    case workspace::IsolationPhase::Tag::ApplyingEdit:
      return " The server no longer knows its contents: close and reopen it, or restart the language "
             "server, to restore its features.";
    case workspace::IsolationPhase::Tag::RebuildingIndex:
      return " Other files may see out-of-date declarations until the next change.";
    default:
      return "";
  }
}

// The limit counts bytes, so the cut moves back to a character boundary rather than splitting a
// UTF-8 sequence. A text of exactly 300 bytes is returned whole; a longer one gets the ellipsis on
// top of the limit.
std::string shorten_failure_text(std::string_view text) {
  if (text.size() <= kMaxShownFailureBytes) return std::string(text);
  std::string out(text.substr(0, floor_char_boundary(text, kMaxShownFailureBytes)));
  out += "\u2026";
  return out;
}

}  // namespace

std::optional<std::string> compose_internal_error_message(std::vector<workspace::InternalErrorReport> reports,
                                                          std::span<const std::filesystem::path> roots,
                                                          InternalErrorReportState& state) {
  std::vector<workspace::InternalErrorReport> kept;
  for (auto& r : reports) {
    // The key is the file and the phase, not the message: a second failure of the same file in the
    // same phase is dropped even if its text differs. Pairs are recorded before the budget is
    // checked, so they count as reported even when no window is shown.
    if (state.reported.emplace(r.file, r.phase).second) kept.push_back(std::move(r));
  }
  // Checked ahead of the budget, so a turn with nothing but repeats uses up no window.
  if (kept.empty()) return std::nullopt;
  if (state.windows_shown >= kMaxInternalErrorWindows) return std::nullopt;
  ++state.windows_shown;

  // Only the first new report is described in full; the others are counted and their files named.
  const auto& first = kept.front();
  std::optional<std::string> file_display;
  if (first.file) file_display = workspace::display_path_in_workspace(*first.file, roots);
  std::string text = "orvane_ls hit an internal error " + workspace::describe_isolation_phase(first.phase, file_display) +
                     "." + std::string(consequence(first.phase.tag)) + " Please report it at " +
                     std::string(kIssueTrackerAddress) + ", with the language server's log. (" +
                     shorten_failure_text(first.message) + ")";

  // The first report is already described, so three kept reports give n = 2 and the text "2 more
  // internal errors".
  const std::size_t n = kept.size() - 1;
  if (n > 0) {
    std::vector<std::string> names;
    for (std::size_t i = 1; i < kept.size(); ++i) {
      // A report without a file still counts towards n, so the number can be larger than the list
      // of names.
      if (!kept[i].file) continue;
      std::string name = workspace::display_path_in_workspace(*kept[i].file, roots);
      // One file can fail in several phases, which gives several reports; its name is listed once,
      // at its first place.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    std::string names_part;
    if (!names.empty()) {
      names_part = " (";
      // At most three names are shown. With a, b and c the part reads " (a, b, c)"; a fourth name
      // is replaced by an ellipsis after the third.
      for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
        if (i) names_part += ", ";
        names_part += names[i];
      }
      names_part += names.size() > 3 ? ", \u2026)" : ")";
    }
    text += " It hit " + std::to_string(n) + " more internal error" + (n == 1 ? "" : "s") + " too" +
            names_part + ": see the log.";
  }
  // The counter was raised above, so this sentence goes on the fifth window, the last one the
  // budget allows.
  if (state.windows_shown == kMaxInternalErrorWindows) text += " Further internal errors are only logged.";
  return text;
}

void report_internal_errors(const platform::Sender<Message>& client,
                            std::span<const std::filesystem::path> roots, InternalErrorReportState& state) {
  // The queue is taken before anything is decided, so reports that lead to no window do not come
  // back next turn.
  auto reports = workspace::take_internal_errors();
  if (reports.empty()) return;
  if (auto text = compose_internal_error_message(std::move(reports), roots, state)) {
    client.send(show_message(1, std::move(*text)));
  }
}

std::optional<std::filesystem::path> request_file_path(const nlohmann::json& params) {
  if (!params.is_object()) return std::nullopt;
  // The order is the precedence. A key that is absent, is not an object or has no string "uri" is
  // passed over.
  for (const char* key : {"textDocument", "item", "data"}) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_object()) continue;
    auto uri = it->find("uri");
    if (uri == it->end() || !uri->is_string()) continue;
    auto path = uri_to_file_path(uri->get_ref<const std::string&>());
    // The first string "uri" settles the answer: if it does not map to a file path, the remaining
    // keys are not tried.
    if (!path) return std::nullopt;
    return std::filesystem::path(*path);
  }
  return std::nullopt;
}

Response internal_error_reply(RequestId id, std::string_view method,
                              const std::optional<std::filesystem::path>& file) {
  std::string text = "orvane_ls hit an internal error answering " + std::string(method);
  if (file) text += " for " + workspace::display_path(*file);
  text += "; see the language server's log";
  // The request's own id goes into the reply, since that is how a JSON-RPC client matches it to
  // the call.
  return Response::failure(std::move(id), error_codes::kRequestFailed, std::move(text));
}

Message show_message(int type, std::string text) {
  return Notification{"window/showMessage", nlohmann::json{{"type", type}, {"message", std::move(text)}}};
}

}  // namespace orvane::server::lsp
