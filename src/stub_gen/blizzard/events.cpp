// The event names of Event.lua and of the UI code's RegisterEvent calls, and BlizzardEvents.lua.
#include "stub_gen/blizzard/events.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/blizzard/api_stub_writers.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"

namespace orvane::stub_gen {

namespace {

// Gathers event names from two kinds of Lua text and writes the event stub from them and the
// documentation. Alias lines are read from a single text, while registration calls are searched
// across many files in parallel. The writer puts documented events with their payloads first, then
// the remaining names without one. A file that cannot be read or is not valid UTF-8 contributes no
// names and raises no error.
bool read_ui_lua_text(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && platform::is_valid_utf8(text);
}

}  // namespace

NameSet parse_frame_event_alias_names(std::string_view event_lua_text) {
  const platform::Regex alternative(R"re(^\|\s*"([A-Z_][A-Z0-9_]*)")re");
  NameSet names;
  for (std::string_view line : split_text_lines(event_lua_text)) {
    // Dropping the leading dashes turns ---| "NAME" into | "NAME", the form that the pattern is
    // anchored to. Empty lines and lines made only of dashes have no such position and are passed
    // over.
    std::size_t first = line.find_first_not_of('-');
    if (first == std::string_view::npos || line[first] != '|') continue;
    if (auto match = alternative.find(line.substr(first))) names.emplace(*match->group(1));
  }
  return names;
}

std::vector<NameSet> lua_files_pattern_captures(const std::vector<std::filesystem::path>& files,
                                                const platform::Regex& pattern) {
  // The vector gets its full size before the parallel loop and each task writes only its own
  // element, so no lock is needed and the results stay in file order whatever order the tasks
  // finish in.
  std::vector<NameSet> per_file(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) {
    std::string text;
    if (!read_ui_lua_text(files[i], text)) return;
    insert_group_one_captures(pattern, text, per_file[i]);
  });
  return per_file;
}

NameSet harvest_register_event_names(const std::vector<std::filesystem::path>& ui_source_dirs) {
  // Only names given as a quoted literal directly after the parenthesis match; an event passed
  // through a variable is not picked up.
  const platform::Regex register_call(R"re(Register(?:Unit)?Event\s*\(\s*"([A-Z_][A-Z0-9_]*)")re");
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& root : ui_source_dirs) {
    std::error_code error;
    // The overload with an error code does not throw, so a checkout without an Interface folder is
    // simply skipped.
    if (std::filesystem::is_directory(root / "Interface", error)) collect_lua_files(root / "Interface", files);
  }
  NameSet names;
  // Merging moves the set entries over instead of copying them; names already present stay behind
  // in the per-file set.
  for (NameSet& file_names : lua_files_pattern_captures(files, register_call)) names.merge(file_names);
  return names;
}

std::string write_blizzard_events_stub(const ApiDocs& docs, const NameSet& doc_enum_names, const NameSet& event_names) {
  std::string out =
      "---@meta _\n-- WoW event payload annotations (auto-generated from Blizzard_APIDocumentationGenerated)\n\n";
  std::vector<const ApiEvent*> documented;
  NameSet documented_names;
  for (const ApiEvent& event : docs.events) {
    // Documented events are all written, whether or not they occur in `event_names`.
    documented.push_back(&event);
    documented_names.insert(event.LiteralName);
  }
  // The stable sort keeps documentation order between entries that share a literal name, so
  // repeated runs give the same text.
  std::stable_sort(documented.begin(), documented.end(),
                   [](const ApiEvent* a, const ApiEvent* b) { return a->LiteralName < b->LiteralName; });
  for (const ApiEvent* event : documented) {
    out += wiki_documentation_link(event->LiteralName) + "\n";
    out += fmt::format("---@event FrameEvent \"{}\"\n", event->LiteralName);
    for (const ApiField& field : event->Payload) out += api_param_line(field, doc_enum_names) + "\n";
    out += "\n";
  }
  std::size_t others = 0;
  for (const std::string& name : event_names) {
    // Such a name already has an entry with its payload; a second, bare entry would repeat the
    // event.
    if (documented_names.contains(name)) continue;
    out += wiki_documentation_link(name) + "\n";
    out += fmt::format("---@event FrameEvent \"{}\"\n\n", name);
    ++others;
  }
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET,
                     "  BlizzardEvents: {} documented + {} FrameXML-only (no payload) = {} events generated",
                     documented.size(), others, documented.size() + others);
  return out;
}

}  // namespace orvane::stub_gen
