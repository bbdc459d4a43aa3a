// Frame-global fields from FrameXML Lua, and a checkout's Lua constants.
#include "stub_gen/classic/frame_fields.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <tbb/parallel_for.h>

#include "platform/utf8.hpp"
#include "stub_gen/lua_files.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Infers the fields and methods of known frames by matching patterns in Lua text. The folder scan
// lists the files, runs the one-file scan on them in parallel and merges the maps in list order.
// Assignments and function definitions go through record_frame_field, which also hands a mixin's
// members to the frames that use it. The first type given to a field stays, both within a file and
// in the merge, so the order of passes and files settles conflicts. The constant scan stands
// apart: it runs the scan of UI globals and keeps just the constants.
ScannedConstants scan_framexml_constants(const fs::path& checkout) {
  return scan_framexml_global_functions(checkout).constants;
}

namespace {

void give_frame_field(FrameFieldMap& out, std::string_view frame, std::string_view field, std::string_view type) {
  auto entry = out.find(frame);
  if (entry == out.end()) entry = out.emplace(std::string(frame), FrameFieldMap::mapped_type{}).first;
  // The first type stays even when it is any and a later one would be more exact.
  if (entry->second.find(field) == entry->second.end()) entry->second.emplace(std::string(field), std::string(type));
}

bool frame_fields_begin_with_digit(std::string_view v) { return !v.empty() && v.front() >= '0' && v.front() <= '9'; }

// The coarse type of an assigned value, its trailing comment cut off.
std::string_view assigned_value_type(std::string_view value) {
  std::string_view v = syntax::unicode::trim_white_space(value);
  // The cut does not look for quotes, yet the type survives it: "a--b" is cut to "a, which still
  // begins with a quote and counts as string.
  if (const std::size_t comment = v.find("--"); comment != std::string_view::npos) {
    v = syntax::unicode::trim_white_space(v.substr(0, comment));
  }
  if (v.empty() || v == "nil") return "any";
  if (v == "true" || v == "false") return "boolean";
  if (v.size() >= 8 && v.starts_with("function")) return "function";
  if (v.starts_with('"') || v.starts_with('\'') || v.starts_with("[[")) return "string";
  if (v.starts_with('{')) return "table";
  // Only the first digit is looked at, so 0x10 and 10 + x are both number, while .5 falls through
  // to any.
  if (frame_fields_begin_with_digit(v) || (v.starts_with('-') && frame_fields_begin_with_digit(v.substr(1)))) {
    return "number";
  }
  return "any";
}

bool read_frame_fields_text(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && platform::is_valid_utf8(text);
}

}  // namespace

void record_frame_field(FrameFieldMap& out, std::string_view table, std::string_view field, std::string_view type,
                        const NameSet& known, const MixinUsers& users) {
  if (known.empty()) return;
  if (known.contains(std::string(table))) give_frame_field(out, table, field, type);
  const auto listed = users.find(table);
  // The table itself need not be known. If FooMixin.count = 0 is found and users lists FooFrame
  // for FooMixin, a known FooFrame gets count as number. The lookup goes one step: users of a
  // listed frame are not followed.
  if (listed == users.end()) return;
  for (const std::string& frame : listed->second) {
    if (known.contains(frame)) give_frame_field(out, frame, field, type);
  }
}

FrameFieldMap scan_frame_fields_file(const fs::path& file, const FrameFieldPatterns& patterns,
                                     const NameSet& frame_names, const MixinUsers& mixin_users) {
  FrameFieldMap found;
  std::string text;
  if (frame_names.empty() || !read_frame_fields_text(file, text)) return found;
  // Assignments are read before functions wherever they stand in the file, so Foo.OnLoad = nil
  // keeps OnLoad at any even when a function Foo:OnLoad() is also defined.
  for (const platform::RegexMatch& match : patterns.field_assignment.find_all(text)) {
    record_frame_field(found, *match.group(1), *match.group(2), assigned_value_type(*match.group(3)), frame_names,
                       mixin_users);
  }
  for (const platform::RegexMatch& match : patterns.colon_function.find_all(text)) {
    record_frame_field(found, *match.group(1), *match.group(2), "function", frame_names, mixin_users);
  }
  for (const platform::RegexMatch& match : patterns.dot_function.find_all(text)) {
    record_frame_field(found, *match.group(1), *match.group(2), "function", frame_names, mixin_users);
  }
  for (const platform::RegexMatch& match : patterns.tab_count.find_all(text)) {
    const std::string_view frame = *match.group(1);
    // This pass writes without record_frame_field, so it must test the name itself, and it passes
    // nothing on to mixin users.
    if (!frame_names.contains(std::string(frame))) continue;
    give_frame_field(found, frame, "numTabs", "number");
    give_frame_field(found, frame, "selectedTab", "number");
  }
  return found;
}

FrameFieldLists infer_frame_global_fields(const std::vector<fs::path>& folders, const NameSet& frame_names,
                                          const MixinUsers& mixin_users) {
  FrameFieldLists result;
  if (frame_names.empty()) return result;
  std::vector<fs::path> files;
  for (const fs::path& folder : folders) {
    std::error_code error;
    if (fs::is_directory(folder / "Interface", error)) collect_lua_files(folder / "Interface", files);
  }
  const FrameFieldPatterns patterns;
  std::vector<FrameFieldMap> per_file(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) {
    per_file[i] = scan_frame_fields_file(files[i], patterns, frame_names, mixin_users);
  });
  FrameFieldMap merged;
  for (const FrameFieldMap& file : per_file) {
    for (const auto& [frame, fields] : file) {
      for (const auto& [field, type] : fields) give_frame_field(merged, frame, field, type);
    }
  }
  for (auto& [frame, fields] : merged) {
    // Keeps the promise that no frame in the result has an empty list.
    if (fields.empty()) continue;
    auto& list = result[frame];
    for (auto& [field, type] : fields) list.emplace_back(field, type);
  }
  return result;
}

}  // namespace orvane::stub_gen
