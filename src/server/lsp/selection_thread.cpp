// The pump and the selection-range thread with its own copies of the open documents.
#include "server/lsp/selection_thread.hpp"

#include <pthread.h>

#include <thread>
#include <unordered_map>

#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "server/lsp/handlers/text_edits.hpp"
#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view LOG_TARGET = "orvane_lsp::lsp::main_loop::selection_thread";

struct SelectionDocument {
  std::string text;
  bool is_toc = false;
};

bool is_word_byte(unsigned char c) {
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string document_uri(const Json& params) {
  if (!params.is_object()) return "";
  auto td = params.value("textDocument", Json());
  return td.is_object() && td.contains("uri") && td["uri"].is_string() ? td["uri"].get<std::string>() : "";
}

void selection_thread_main(platform::Receiver<Message> receiver, platform::Sender<Message> client) {
  std::unordered_map<std::string, SelectionDocument> documents;
  while (true) {
    auto got = receiver.recv();
    if (!got) return;
    if (auto* request = std::get_if<Request>(&*got)) {
      Json result = Json::array();
      const std::string uri = document_uri(request->params);
      auto it = documents.find(uri);
      const Json* positions = request->params.is_object() && request->params.contains("positions")
                                  ? &request->params["positions"]
                                  : nullptr;
      if (it != documents.end() && positions && positions->is_array()) {
        auto computed = platform::run_guarded("selection ranges", [&] {
          return text_selection_ranges(it->second.text, *positions, utf8_positions());
        });
        if (computed) {
          result = std::move(computed).value();
        } else {
          platform::log_error(LOG_TARGET, "selection ranges: computing them panicked for {}", uri);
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
      if (!language.is_string() || !text.is_string()) continue;
      if (language == "lua" || language == "toc") {
        documents[uri] = {text.get<std::string>(), language == "toc"};
      } else {
        documents.erase(uri);
      }
    } else if (n->method == "textDocument/didChange") {
      auto it = documents.find(uri);
      if (it == documents.end()) continue;
      std::optional<EditLines> lines;
      auto applied = apply_document_changes(it->second.text, n->params.value("contentChanges", Json()),
                                           utf8_positions(), lines);
      if (applied) {
        it->second.text = std::move(applied).value();
      } else {
        platform::log_error(LOG_TARGET,
                            "selection ranges: failed to apply an edit to {}; ignoring the document until it is "
                            "reopened",
                            uri);
        documents.erase(it);
      }
    } else if (n->method == "textDocument/didClose") {
      documents.erase(uri);
    }
  }
}

}  // namespace

Json text_selection_ranges(const std::string& text, const Json& positions, bool utf8) {
  const LineTable starts(text);
  Json out = Json::array();
  for (const auto& p : positions) {
    Position pos{p.value("line", 0u), p.value("character", 0u)};
    std::uint32_t offset = position_to_offset(text, pos, utf8);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    const auto line = offset_to_line_col(text, starts, offset).line;
    std::uint32_t line_start = starts.line_start(line);
    std::uint32_t line_end = starts.line_end(line);
    std::uint32_t ws = offset, we = offset;
    while (ws > line_start && is_word_byte(static_cast<unsigned char>(text[ws - 1]))) --ws;
    while (we < line_end && is_word_byte(static_cast<unsigned char>(text[we]))) ++we;
    if (we > ws) ranges.emplace_back(ws, we);
    ranges.emplace_back(line_start, line_end);
    ranges.emplace_back(0u, static_cast<std::uint32_t>(text.size()));
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    Json nested;
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
      Json level = {{"range", range_json(text, starts, it->first, it->second, utf8)}};
      if (!nested.is_null()) level["parent"] = std::move(nested);
      nested = std::move(level);
    }
    out.push_back(std::move(nested));
  }
  return out;
}

std::optional<Message> route_incoming_message(const platform::Sender<Message>& selection, Message message) {
  if (auto* r = std::get_if<Request>(&message)) {
    if (r->method == "textDocument/selectionRange") {
      (void)selection.send(std::move(message));
      return std::nullopt;
    }
  } else if (auto* n = std::get_if<Notification>(&message)) {
    if (n->method == "textDocument/didOpen" || n->method == "textDocument/didChange" ||
        n->method == "textDocument/didClose") {
      (void)selection.send(Notification{n->method, n->params});
    }
  }
  return message;
}

platform::Sender<Message> spawn_selection_thread(platform::Sender<Message> client) {
  auto [tx, rx] = platform::channel<Message>();
  std::thread thread([rx = std::move(rx), client = std::move(client)]() mutable {
    pthread_setname_np(pthread_self(), "lsp-selection");
    selection_thread_main(std::move(rx), std::move(client));
  });
  thread.detach();
  return std::move(tx);
}

void input_pump_main(platform::Receiver<Message> incoming, platform::Sender<Message> main_loop,
                     platform::Sender<Message> selection) {
  while (true) {
    auto got = incoming.recv();
    if (!got) return;
    auto forward = route_incoming_message(selection, std::move(*got));
    if (forward && !main_loop.send(std::move(*forward))) return;
  }
}

}  // namespace orvane::server::lsp
