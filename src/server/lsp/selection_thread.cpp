// The pump and the selection-range thread with its own copies of the open documents.
#include "server/lsp/selection_thread.hpp"

#include <pthread.h>

#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/config/toc_file.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "platform/thread_body.hpp"
#include "server/lsp/content_changes.hpp"
#include "server/lsp/handlers/selection_ranges.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/parser.hpp"
#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {
namespace {

// Answers selection-range requests on a thread of its own, so they need not wait for the main
// loop. The pump normalizes the URIs of each incoming message and routes it: selection requests go
// to the thread, document notifications to both sides, and the rest to the main loop. The thread
// keeps private copies of the open documents, built from those notifications, and therefore shares
// no document state with the loop. Requests and edits travel through one channel in arrival order,
// so a request sees the edits that came before it.
constexpr std::string_view SELECTION_LOG_TARGET = "orvane_lsp::lsp::main_loop::selection_thread";

// One open document as the selection thread sees it. Whoever changes `text` must call
// `reparse_toc` afterwards, or requests would be answered from the model of the old text.
struct SelectionDocument {
  std::string text;
  bool is_toc = false;
  // The parse of `text` for TOC documents, rebuilt whenever the text changes; empty
  // when that parse stopped, in which case a request parses again.
  std::shared_ptr<const engine::config::TocFile> toc;
};

// Replaces the TOC model of a TOC document after its text changed.
void reparse_toc(SelectionDocument& document) {
  // Dropped before parsing, so a parse that stops leaves no model rather than one that belongs to
  // the previous text.
  document.toc.reset();
  if (!document.is_toc) return;
  auto parsed = platform::run_guarded("selection toc parse", [&] {
    return std::make_shared<const engine::config::TocFile>(engine::config::parse_toc(document.text));
  });
  if (parsed) document.toc = std::move(parsed).value();
}

// Gives "" for any malformed shape instead of throwing. A non-empty result also proves that
// `params` and its `textDocument` are objects, which the notification branches rely on.
std::string document_uri(const Json& params) {
  if (!params.is_object()) return "";
  auto td = params.value("textDocument", Json());
  return td.is_object() && td.contains("uri") && td["uri"].is_string() ? td["uri"].get<std::string>() : "";
}

// Runs until the channel yields nothing more or the client can no longer be sent to. The document
// map is local to this function, so it needs no lock.
void selection_thread_main(platform::Receiver<Message> receiver, platform::Sender<Message> client) {
  std::unordered_map<std::string, SelectionDocument> documents;
  while (true) {
    auto got = receiver.recv();
    if (!got) return;
    if (auto* request = std::get_if<Request>(&*got)) {
      // Stands as the answer when the document is unknown, the positions do not read or the
      // computation stops: a request gets an empty list in those cases, not an error.
      Json result = Json::array();
      const std::string uri = document_uri(request->params);
      auto it = documents.find(uri);
      // Positions that do not read get the empty list, never the ranges at position 0.
      std::optional<std::vector<Position>> positions;
      // `value` throws on anything but an object, hence the check first.
      if (request->params.is_object()) positions = positions_from_json(request->params.value("positions", Json()));
      if (it != documents.end() && positions) {
        auto computed = platform::run_guarded("selection ranges", [&] {
          const SelectionDocument& document = it->second;
          if (document.is_toc) {
            // Normally reuses the model kept since the last edit. Without one the text is parsed
            // again inside the guard, so a repeated stop costs this request its ranges but not the
            // thread.
            auto toc = document.toc ? document.toc
                                    : std::make_shared<const engine::config::TocFile>(
                                          engine::config::parse_toc(document.text));
            return toc_selection_ranges(*toc, document.text, *positions, utf8_positions());
          }
          // Lua text is parsed anew for each request; only TOC documents keep their parse between
          // requests.
          auto tree = syntax::parser::parse(document.text);
          return selection_ranges(tree, document.text, *positions, utf8_positions());
        });
        if (computed) {
          result = std::move(computed).value();
        } else {
          platform::log_error(SELECTION_LOG_TARGET, "selection ranges: computing them panicked for {}", uri);
        }
      }
      if (!client.send(Response::success(request->id, std::move(result)))) return;
      continue;
    }
    auto* n = std::get_if<Notification>(&*got);
    if (!n) continue;
    const std::string uri = document_uri(n->params);
    if (uri.empty()) continue;
    if (n->method == "textDocument/didOpen") {
      const auto& td = n->params["textDocument"];
      auto language = td.value("languageId", Json());
      auto text = td.value("text", Json());
      // An open that does not read leaves an earlier copy under this URI untouched.
      if (!language.is_string() || !text.is_string()) continue;
      if (language == "lua" || language == "toc") {
        auto& document = documents[uri];
        document = {text.get<std::string>(), language == "toc", nullptr};
        reparse_toc(document);
      } else {
        // A document reopened under another language must not keep answering from its earlier Lua
        // or TOC copy.
        documents.erase(uri);
      }
    } else if (n->method == "textDocument/didChange") {
      auto it = documents.find(uri);
      if (it == documents.end()) continue;
      // Changes that do not read leave the copy as it was, as they leave the loop's.
      auto changes = content_changes_from_json(n->params.value("contentChanges", Json()));
      if (!changes) continue;
      auto applied = platform::run_guarded("selection edit", [&] {
        std::optional<std::string> slot;
        ChangedRegion region;
        return apply_content_changes(std::move(*changes), slot, it->second.text, std::nullopt, region,
                                     utf8_positions())
            .text;
      });
      if (applied) {
        it->second.text = std::move(applied).value();
        reparse_toc(it->second);
      } else {
        platform::log_error(SELECTION_LOG_TARGET,
                            "selection ranges: failed to apply an edit to {}; ignoring the document until it is "
                            "reopened",
                            uri);
        // After a failed edit the copy no longer matches the editor, and later changes would be
        // applied to the wrong text. With the entry gone, further changes are skipped and requests
        // get the empty list until the next didOpen.
        documents.erase(it);
      }
    } else if (n->method == "textDocument/didClose") {
      documents.erase(uri);
    }
  }
}

}  // namespace

std::optional<Message> route_incoming_message(const platform::Sender<Message>& selection, Message message) {
  if (auto* r = std::get_if<Request>(&message)) {
    if (r->method == "textDocument/selectionRange") {
      // Sends a copy, so the original is still there to hand to the main loop if the send fails.
      if (selection.send(message)) return std::nullopt;
      return message;
    }
  } else if (auto* n = std::get_if<Notification>(&message)) {
    if (n->method == "textDocument/didOpen" || n->method == "textDocument/didChange" ||
        n->method == "textDocument/didClose") {
      (void)selection.send(Notification{n->method, n->params});
    }
  }
  return message;
}

platform::Result<platform::Sender<Message>> spawn_selection_thread(platform::Sender<Message> client) {
  auto [tx, rx] = platform::channel<Message>();
  try {
    // The thread takes over the receiver and the client sender, while the caller keeps just the
    // sending end.
    std::thread thread([rx = std::move(rx), client = std::move(client)]() mutable {
      // Linux limits thread names to 15 characters; this one has 13.
      pthread_setname_np(pthread_self(), "lsp-selection");
      (void)platform::run_thread_body(SELECTION_LOG_TARGET, "lsp-selection",
                                      [&] { selection_thread_main(std::move(rx), std::move(client)); });
    });
    // Nobody joins the thread; it ends when `selection_thread_main` returns.
    thread.detach();
  } catch (const std::system_error& e) {
    return platform::fail(std::string("spawn selection range thread: ") + e.what());
  }
  return std::move(tx);
}

void input_pump_main(platform::Receiver<Message> incoming, platform::Sender<Message> main_loop,
                     platform::Sender<Message> selection) {
  while (true) {
    auto got = incoming.recv();
    if (!got) return;
    Message message = std::move(*got);
    // Done before routing, so the selection thread and the main loop see the same spelling of a
    // URI. The thread looks documents up by that exact string, and a second spelling would miss
    // the copy.
    if (auto* r = std::get_if<Request>(&message)) normalize_uris_in_json(r->params);
    if (auto* n = std::get_if<Notification>(&message)) normalize_uris_in_json(n->params);
    auto forward = route_incoming_message(selection, std::move(message));
    // An empty `forward` means the selection thread took the request. A failed send to the main
    // loop ends the pump.
    if (forward && !main_loop.send(std::move(*forward))) return;
  }
}

}  // namespace orvane::server::lsp
