// Description text of doc comments (Markdown with rewritten command links) and small line utilities.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/event_payload.hpp"

namespace orvane::engine::annotations {

// Where the Lua documentation command links point: an anchor name is appended.
inline constexpr std::string_view LUA_MANUAL_ADDRESS = "https://www.lua.org/manual/5.1/manual.html#";

// Cleans every prose line, joins the kept ones with "\n" and trims; absent when empty.
std::optional<std::string> description_from_doc_lines(std::span<const std::string> lines);
std::optional<std::string> description_from_doc_lines(std::span<const std::string_view> lines);
// One prose line as Markdown (two trailing spaces); none drops the line.
std::optional<std::string> clean_description_line(std::string_view line);
// A `---@return` line or a "---|" continuation line.
bool is_return_annotation_line(std::string_view line);
std::optional<EventPayloadParam> event_payload_param_from_pair(std::string_view name,
                                                               std::optional<std::string_view> type_text);
// The type arguments of the first `self` / `self<...>` return type.
std::optional<std::vector<AnnotationType>> self_return_type_arguments(std::span<const AnnotationType> returns);

}  // namespace orvane::engine::annotations
