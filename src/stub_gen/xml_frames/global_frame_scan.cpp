// The frames one UI XML file creates under a global name.
#include "stub_gen/xml_frames/global_frame_scan.hpp"

#include <algorithm>

#include "engine/xml_scan/frames/widget_types.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/xml_frames/xml_files.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace {

// Finds named frames by running patterns over the opening tags of an XML text, without building a
// tree. Comments are cut out, then a tag passes only if its element is a known widget or "Font"
// and its name is a fixed global one. What passes fills up to three maps keyed by frame name: its
// type, its mixins and the names it inherits.
bool is_global_frame_name(std::string_view name) {
  // "PlayerFrame" and "Frame_2" pass; "playerFrame", "_Frame" and "Player.Frame" do not.
  if (name.empty() || name.front() < 'A' || name.front() > 'Z') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string text_without_comments(std::string_view text, const platform::Regex& comment) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t from = 0;
  for (const platform::RegexMatch& match : comment.find_all(text)) {
    kept.append(text.substr(from, match.offset - from));
    from = match.offset + match.text.size();
  }
  kept.append(text.substr(from));
  return kept;
}

}  // namespace

void split_name_list(std::vector<std::string>& list, std::string_view value) {
  std::size_t piece_start = 0;
  std::size_t at = 0;
  auto flush = [&](std::size_t end) {
    // Neighbouring separators leave an empty piece, which is skipped: "A, B,,A" adds "A" and "B".
    // Names already in the list from earlier calls are not repeated either.
    if (end > piece_start) {
      const std::string_view piece = value.substr(piece_start, end - piece_start);
      if (std::find(list.begin(), list.end(), piece) == list.end()) list.emplace_back(piece);
    }
  };
  while (at < value.size()) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8(value.substr(at));
    // At least one byte is stepped over, so the loop advances even if decoding reports a length of
    // zero. Bytes that do not decode stay part of the piece.
    const std::size_t length = std::max<std::size_t>(decoded.length, 1);
    if (value[at] == ',' || (decoded.valid && syntax::unicode::is_white_space(decoded.code_point))) {
      flush(at);
      piece_start = at + length;
    }
    at += length;
  }
  // The last name has no separator after it, so it is added here.
  flush(value.size());
}

XmlGlobalFrames xml_text_global_frames(std::string_view text, const XmlTemplatePatterns& patterns) {
  XmlGlobalFrames frames;
  // Tags inside comments create no frames, yet the tag pattern could match them. The tag views
  // below point into `kept`, which therefore has to outlive the loop.
  const std::string kept = text_without_comments(text, patterns.comment);
  for (const platform::RegexMatch& tag : patterns.opening_tag.find_all(kept)) {
    const std::string_view element = tag.group(1).value_or(std::string_view{});
    const std::string_view attributes = tag.group(2).value_or(std::string_view{});
    const std::optional<std::string_view> widget = engine::xml_scan::widget_type_for_element(element);
    // "Font" is let through without a widget type; its element name then serves as the type.
    if (!widget && element != "Font") continue;
    const std::optional<platform::RegexMatch> name_match = patterns.name_attribute.find(attributes);
    if (!name_match) continue;
    const std::string name(name_match->group(1).value_or(std::string_view{}));
    if (name.find("$parent") != std::string::npos || name.find("$Parent") != std::string::npos) continue;
    if (!is_global_frame_name(name)) continue;
    const std::string type(widget ? *widget : element);
    // A virtual frame is only a template and creates no object, so it gets no type. When a name
    // occurs twice in the file, the first type stays.
    if (type == "Font" || !patterns.virtual_true.find(attributes)) frames.frame_types.try_emplace(name, type);
    if (auto mixins = patterns.mixin_attribute.find(attributes)) {
      // Also done for virtual frames, so a name can have mixins or inherited names without a type.
      // Repeated names merge their lists.
      split_name_list(frames.frame_mixins[name], mixins->group(1).value_or(std::string_view{}));
    }
    if (auto inherits = patterns.inherits_attribute.find(attributes)) {
      split_name_list(frames.frame_inherits[name], inherits->group(1).value_or(std::string_view{}));
    }
  }
  return frames;
}

XmlGlobalFrames scan_xml_global_frames(const std::filesystem::path& path, const XmlTemplatePatterns& patterns) {
  const std::optional<std::string> text = read_ui_file_bytes(path);
  if (!text || !platform::is_valid_utf8(*text)) return {};
  return xml_text_global_frames(*text, patterns);
}

}  // namespace orvane::stub_gen
