// Completion answers: the query's proposals finished for the editor, and their lazy details.
#include "server/lsp/handlers/completion_answer.hpp"

#include <cstdint>

#include "engine/analysis/queries/completion/completion_entry.hpp"
#include "engine/analysis/queries/completion/resolve_item.hpp"
#include "platform/log.hpp"
#include "server/lsp/handlers/completion_conversions.hpp"
#include "server/lsp/handlers/lua_queries.hpp"
#include "server/lsp/line_table.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;

namespace {

constexpr std::string_view kCompletionLogTarget = "orvane_lsp::lsp::main_loop::handlers";

// A JSON integer at or above zero; fractions, negatives and other values give none.
std::optional<std::uint64_t> completion_replace_offset(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

// "2" and "3" lead the sort texts of proposals that a longer prefix may replace.
bool completion_asks_again(const Json& item) {
  const auto it = item.find("sortText");
  if (it == item.end() || !it->is_string()) return false;
  const auto& sort = it->get_ref<const std::string&>();
  return !sort.empty() && (sort[0] == '2' || sort[0] == '3');
}

}  // namespace

// Call snippets are derived from the result for snippets, so the client's support and the general
// setting limit them too.
CompletionSwitches completion_switches(const engine::config::ConfigSet& config, const std::filesystem::path& path,
                                       bool snippet_support) {
  CompletionSwitches out;
  out.snippets = snippet_support && config.completion_snippets_for(path);
  out.call_snippets = out.snippets && config.completion_call_snippets_for(path);
  return out;
}

// Runs the completion query at the position and converts its items. The data objects in them are
// still raw; finish_completion_list turns their offsets into text edits.
std::optional<Json> complete_lua_document(const RequestContext& ctx, const std::string& uri, Position position,
                                          CompletionSwitches switches) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  // The query's last two parameters switch snippets off, hence the negations.
  auto items = queries::complete_at(*point->analysis->file, *point->analysis->tree, point->offset,
                                    point->document->text, !switches.snippets, !switches.call_snippets);
  if (!items) return std::nullopt;
  Json out = Json::array();
  for (const auto& item : *items) out.push_back(completion_item_to_json(item));
  return out;
}

// Works in a fixed order: text edits first, then insert texts and the incomplete mark over the
// full list, and only then the cut. Cutting earlier would lose both the overflow and the marks of
// dropped items.
Json finish_completion_list(Json items, const std::string& key, const std::string* text, Position request_position,
                            bool utf8) {
  // Anything but an array, null included, becomes an empty list, so the client still gets a
  // well-formed answer.
  if (!items.is_array()) items = Json::array();
  if (text) {
    const LineTable lines(*text);
    for (auto& item : items) {
      if (!item.is_object()) continue;
      auto data = item.find("data");
      if (data == item.end() || !data->is_object()) continue;
      (*data)["uri"] = key;
      // The key is already written at this point, so an item without a start offset gets no text
      // edit but can still be resolved.
      const auto start = completion_replace_offset(*data, "replace_start");
      if (!start) continue;
      // The range ends at the cursor unless the item names its own end. With a start of 4, no end
      // and the cursor at offset 9, the five bytes from 4 to 9 are replaced.
      Range range{offset_to_position(*text, lines, *start, utf8), request_position};
      if (const auto end = completion_replace_offset(*data, "replace_end")) {
        range.end = offset_to_position(*text, lines, *end, utf8);
      }
      const auto insert = item.find("insertText");
      // An explicit insert text wins over the label, and an item with neither replaces its range
      // with an empty string.
      Json new_text = insert != item.end() && insert->is_string() ? *insert : item.value("label", Json(""));
      item["textEdit"] = Json{{"range", range}, {"newText", std::move(new_text)}};
    }
  }
  // Measured before the cut: 101 items make the list incomplete and lose one, while exactly 100
  // pass whole.
  bool incomplete = items.size() > kCompletionListCap;
  for (auto& item : items) {
    if (!item.is_object()) continue;
    if (!item.contains("insertText") && item.contains("label")) item["insertText"] = item["label"];
    // One such item is enough to make the client ask again as the user types, even if the cut
    // below removes that item.
    incomplete = incomplete || completion_asks_again(item);
  }
  if (items.size() > kCompletionListCap) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kCompletionListCap), items.end());
  }
  // Only for the log line; an empty list and a first item without a text label both show as
  // "(empty)".
  std::string first = "(empty)";
  if (!items.empty() && items.front().is_object()) {
    const auto label = items.front().find("label");
    if (label != items.front().end() && label->is_string()) first = label->get<std::string>();
  }
  platform::log_debug(kCompletionLogTarget, "Completion: {} items{}, first={}", items.size(),
                      incomplete ? " (incomplete)" : "", first);
  return Json{{"isIncomplete", incomplete}, {"items", std::move(items)}};
}

// Adds the type detail on demand for the one item the client asks about. Each failed check hands
// the item back as it came, so a closed document or foreign data is not an error.
Json resolve_completion(const RequestContext& ctx, Json item) {
  if (!item.is_object()) return item;
  const auto data = item.find("data");
  if (data == item.end() || !data->is_object()) return item;
  const auto uri = data->find("uri");
  if (uri == data->end() || !uri->is_string()) return item;
  // Relies on the `uri` entry that finish_completion_list put into the data; an item without it
  // cannot be traced to its document.
  auto document = ctx.open_documents.find(document_key(uri->get<std::string>()));
  if (document == ctx.open_documents.end()) return item;
  const auto& analysis = document->second.analysis;
  if (!analysis || !analysis->tree || !analysis->file) return item;
  const auto completion_data = completion_data_from_json(*data);
  const auto label = item.find("label");
  if (!completion_data || label == item.end() || !label->is_string()) return item;
  // The lookup goes by label and data against the document's current analysis, which may be newer
  // than the one that produced the item. If it finds nothing, a detail the item already has stays.
  if (auto detail = queries::resolve_completion_item(*analysis->file, *analysis->tree,
                                                     label->get_ref<const std::string&>(), *completion_data)) {
    item["detail"] = std::move(*detail);
  }
  return item;
}

}  // namespace orvane::server::lsp
