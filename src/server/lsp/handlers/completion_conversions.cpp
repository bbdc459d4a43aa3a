// Writes completion items for the client and reads their data objects back on resolve.
#include "server/lsp/handlers/completion_conversions.hpp"

#include <cstdint>
#include <limits>

namespace orvane::server::lsp {

namespace {

using engine::analysis::queries::CompletionData;
using engine::analysis::queries::CompletionItem;
using syntax::TextSize;

// Turns completion items into the JSON the client receives and reads their data object back when
// the client returns it for resolving. On the way out a set optional field becomes a key and the
// data object is nested inside the item. On the way back each field is checked for type and range,
// since the object comes from outside the process. No state is kept between the two; the readers
// of offsets share this limit, one clamping to it and the others rejecting what passes it.
constexpr std::uint64_t kLargestOffset = std::numeric_limits<TextSize>::max();

nlohmann::json completion_data_json(const CompletionData& data) {
  nlohmann::json out = nlohmann::json::object();
  if (data.scope) out["scope"] = *data.scope;
  if (data.member) out["member"] = *data.member;
  if (data.offset) out["offset"] = *data.offset;
  if (data.replace_start) out["replace_start"] = *data.replace_start;
  if (data.replace_end) out["replace_end"] = *data.replace_end;
  return out;
}

// A JSON integer at or above zero, as unsigned; none for every other value.
std::optional<std::uint64_t> completion_json_unsigned(const nlohmann::json& value) {
  // Tested before the signed branch: a value above the largest int64 would turn negative in a
  // signed read and be refused.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

// Tests the type before reading, so a 1 or a "true" string counts as false instead of throwing.
bool completion_json_true(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<TextSize> completion_json_offset_in_range(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  const std::optional<std::uint64_t> value = completion_json_unsigned(*it);
  if (!value || *value > kLargestOffset) return std::nullopt;
  return static_cast<TextSize>(*value);
}

}  // namespace

nlohmann::json completion_item_to_json(const CompletionItem& item) {
  nlohmann::json out = nlohmann::json::object();
  out["label"] = item.label;
  out["kind"] = static_cast<int>(item.kind);
  if (item.detail) out["detail"] = *item.detail;
  if (item.sort_text) out["sortText"] = *item.sort_text;
  if (item.filter_text) out["filterText"] = *item.filter_text;
  if (item.insert_text) out["insertText"] = *item.insert_text;
  if (item.insert_text_format) out["insertTextFormat"] = static_cast<int>(*item.insert_text_format);
  if (item.tags) {
    nlohmann::json tags = nlohmann::json::array();
    for (const auto tag : *item.tags) tags.push_back(static_cast<int>(tag));
    out["tags"] = std::move(tags);
  }
  if (item.data) out["data"] = completion_data_json(*item.data);
  return out;
}

std::optional<CompletionData> completion_data_from_json(const nlohmann::json& data) {
  if (!data.is_object()) return std::nullopt;
  CompletionData out;
  // JSON false leaves the field unset, so a scope written as false comes back absent.
  if (completion_json_true(data, "scope")) out.scope = true;
  if (completion_json_true(data, "member")) out.member = true;
  TextSize offset = 0;
  if (const auto it = data.find("offset"); it != data.end()) {
    if (const std::optional<std::uint64_t> value = completion_json_unsigned(*it)) {
      // Compared in 64 bits before narrowing; casting first could wrap a huge value round to an
      // offset inside the text.
      offset = *value > kLargestOffset ? static_cast<TextSize>(kLargestOffset) : static_cast<TextSize>(*value);
    }
  }
  // Set even when the key was missing, so a resolved item's offset is never absent, unlike the
  // replacement offsets.
  out.offset = offset;
  out.replace_start = completion_json_offset_in_range(data, "replace_start");
  out.replace_end = completion_json_offset_in_range(data, "replace_end");
  return out;
}

}  // namespace orvane::server::lsp
