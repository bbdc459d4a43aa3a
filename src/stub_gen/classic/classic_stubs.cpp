// ClassicGlobals.lua: namespaces, API and FrameXML functions and widget methods that
// only the classic branches have, then their constants, LE_ constants and frames.
#include "stub_gen/classic/classic_stubs.hpp"

#include <fmt/format.h>

#include "platform/log.hpp"
#include "stub_gen/classic/classic_constants.hpp"
#include "stub_gen/classic/classic_frames.hpp"
#include "stub_gen/classic/classic_stub_overrides.hpp"
#include "stub_gen/wiki/wiki_function_stub.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Assembles the whole text of the classic stub file as a vector of lines and joins it at the end.
// Namespace tables come first, because functions with dotted names below them need their table to
// exist. API functions, FrameXML functions and widget methods follow, then the constant, LE_ and
// frame sections, which other functions append to the same vector. Besides the text, the result
// carries the classic enumerations and the frame flavors that those sections return.
std::string_view classic_wiki_host() {
  std::string_view host = WIKI_LINK_BASE;
  if (const std::size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  return host;
}

std::string classic_link_line(std::string_view title) {
  return fmt::format("---[Documentation]({}/wiki/{})", WIKI_LINK_BASE, title);
}

// The recorded title of `key`, else "API_" and its page (its redirect's end, or itself).
std::string classic_page_title(const WikiPages& wiki, const std::string& key) {
  // The title is looked up under the key as given, and a redirect is followed one step only. With
  // no title and a redirect from A to B, the answer is "API_B".
  if (const auto title = wiki.titles.find(key); title != wiki.titles.end()) return title->second;
  const auto redirect = wiki.redirects.find(key);
  return "API_" + (redirect != wiki.redirects.end() ? redirect->second : key);
}

void append_namespace_tables(std::vector<std::string>& lines, const BranchResources& resources) {
  NameSet namespaces;
  // The list holds pointers so that the two name vectors aren't copied.
  for (const std::vector<std::string>* names : {&resources.apis_to_generate, &resources.framexml_to_generate}) {
    for (const std::string& name : *names) {
      const std::size_t dot = name.find('.');
      if (dot == std::string::npos) continue;
      // Only the part before the first dot counts, so "A.B.C" asks for table A. The set keeps a
      // prefix shared by many functions from being declared more than once.
      std::string prefix = name.substr(0, dot);
      if (!resources.defined_names.contains(prefix)) namespaces.insert(std::move(prefix));
    }
  }
  if (namespaces.empty()) return;
  lines.emplace_back("-- Namespace tables missing from retail");
  lines.emplace_back();
  for (const std::string& ns : namespaces) {
    lines.push_back("---@class " + ns);
    lines.push_back(ns + " = {}");
    lines.emplace_back();
  }
}

}  // namespace

ClassicStubs generate_classic_stubs(const BranchResources& resources, const WikiPages& wiki,
                                    const std::vector<fs::path>& classic_roots,
                                    const std::optional<DocEnumerations>& retail_docs,
                                    const ScannedConstants& retail_framexml_constants, const LeConstants& le_values,
                                    const std::vector<fs::path>& all_roots,
                                    const std::vector<core::FlavorSet>& root_flavors) {
  ClassicStubs result;
  std::vector<std::string> lines;
  lines.emplace_back("---@meta _");
  lines.push_back(fmt::format(
      "-- WoW API stubs missing from retail: Classic, Classic Era, Forever (auto-generated from {})", classic_wiki_host()));
  lines.emplace_back();

  append_namespace_tables(lines, resources);

  const std::unordered_map<std::string, std::string> overrides = classic_stub_overrides();
  std::size_t documented = 0;
  std::size_t undocumented = 0;
  for (const std::string& name : resources.apis_to_generate) {
    // Hand-written text is tried first and ends the step, so a wiki page for the same name is
    // never rendered.
    if (const auto hand_written = overrides.find(name); hand_written != overrides.end()) {
      lines.push_back(hand_written->second);
      lines.emplace_back();
      ++documented;
      continue;
    }
    if (const auto page = wiki.pages.find(name); page != wiki.pages.end()) {
      const auto redirect = wiki.redirects.find(name);
      const std::string& page_name = redirect != wiki.redirects.end() ? redirect->second : name;
      std::optional<std::string> title;
      if (const auto found = wiki.titles.find(name); found != wiki.titles.end()) title = found->second;
      // Rendering may yield nothing. Control then falls through to the generic stub below, and the
      // function counts as undocumented although it has a page.
      if (std::optional<std::string> stub = render_wiki_function_stub(name, page->second, page_name, title)) {
        lines.push_back(std::move(*stub));
        lines.emplace_back();
        ++documented;
        continue;
      }
    }
    // The generic stub takes and returns anything, so calls to the function are accepted whatever
    // their arguments.
    lines.push_back(classic_link_line(classic_page_title(wiki, name)));
    lines.emplace_back("---@return ...any");
    lines.push_back("function " + name + "(...) end");
    lines.emplace_back();
    ++undocumented;
  }

  if (!resources.framexml_to_generate.empty()) {
    lines.emplace_back("-- FrameXML functions missing from retail");
    lines.emplace_back();
    for (const std::string& name : resources.framexml_to_generate) {
      lines.emplace_back("---@return ...any");
      lines.push_back("function " + name + "(...) end");
      lines.emplace_back();
    }
  }

  if (!resources.widget_methods_to_generate.empty()) {
    lines.emplace_back("-- Widget methods missing from retail");
    lines.emplace_back();
    for (const auto& [widget, method] : resources.widget_methods_to_generate) {
      // The page key joins widget and method with an underscore, while the declaration below uses
      // a colon, which gives the Lua method its implicit self.
      lines.push_back(classic_link_line(classic_page_title(wiki, widget + "_" + method)));
      lines.emplace_back("---@return ...any");
      lines.push_back("function " + widget + ":" + method + "(...) end");
      lines.emplace_back();
    }
    platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Widget methods: {}", resources.widget_methods_to_generate.size());
  }
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Documented: {}, Undocumented: {}, FrameXML: {}", documented,
                     undocumented, resources.framexml_to_generate.size());

  // Without the retail documentation there is nothing to subtract, and constants that retail has
  // too would be listed as missing from it. The section is then left out and the enumerations stay
  // empty.
  if (retail_docs && !classic_roots.empty()) {
    result.enums = append_classic_constant_sections(lines, classic_roots, *retail_docs, retail_framexml_constants);
  }
  // Runs even without any roots, in which case the names come from le_values alone.
  append_le_constant_section(lines, le_values, all_roots, resources.defined_names);
  if (!all_roots.empty()) {
    result.frame_flavors =
        append_frame_global_sections(lines, all_roots, root_flavors, resources.defined_names, resources.override_classes);
  }

  // Counts one extra byte per line for the line feed, so the string is allocated once before the
  // joining starts.
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  result.text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Separators go between entries only. As each section closes with an empty entry, the last
    // separator leaves the text ending in a single line feed: "a", "b" and "" become a, line feed,
    // b, line feed.
    if (i > 0) result.text.push_back('\n');
    result.text += lines[i];
  }
  return result;
}

}  // namespace orvane::stub_gen
