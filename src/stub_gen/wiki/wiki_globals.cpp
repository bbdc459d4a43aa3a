// WikiGlobals.lua: a documented stub per wiki page that yields one, a fallback for every other name.
#include "stub_gen/wiki/wiki_globals.hpp"

#include <cstdint>
#include <optional>
#include <set>

#include "platform/log.hpp"
#include "stub_gen/blizzard/api_stub_writers.hpp"
#include "stub_gen/sources/stub_sources.hpp"
#include "stub_gen/wiki/wiki_function_stub.hpp"

namespace orvane::stub_gen {
namespace {

constexpr std::string_view WIKI_GLOBALS_LOG_TARGET = "orvane_stub_gen::stub_gen::wiki";

std::optional<std::string> wiki_globals_entry(const TextMap& map, std::string_view key) {
  if (const auto entry = map.find(key); entry != map.end()) return entry->second;
  return std::nullopt;
}

bool wiki_globals_has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string render_wiki_globals(const std::vector<std::string>& names, const TextMap& pages, const TextMap& redirects,
                                const TextMap& titles) {
  // Pass 1 over the whole list first: a documented stub later in the list still
  // suppresses the fallback of a name it defines.
  std::set<std::string, std::less<>> defined_names;
  TextMap stubs_by_name;
  for (const std::string& name : names) {
    const auto page = pages.find(name);
    if (page == pages.end()) continue;
    const std::string link_name = wiki_globals_entry(redirects, name).value_or(name);
    std::optional<std::string> stub =
        render_wiki_function_stub(name, page->second, link_name, wiki_globals_entry(titles, name));
    if (!stub) continue;
    if (std::optional<std::string> defined = stub_defined_name(*stub)) defined_names.insert(std::move(*defined));
    stubs_by_name.insert_or_assign(name, std::move(*stub));
  }

  std::string host(WIKI_LINK_BASE);
  if (const std::size_t scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
  std::string out = "---@meta _\n-- Wiki-documented WoW API stubs (auto-generated from " + host + ")\n";
  std::set<std::string, std::less<>> emitted;
  std::int32_t documented = 0;
  std::int32_t undocumented = 0;
  for (const std::string& name : names) {
    if (const auto stub = stubs_by_name.find(name); stub != stubs_by_name.end()) {
      if (std::optional<std::string> defined = stub_defined_name(stub->second)) {
        if (!emitted.insert(std::move(*defined)).second) continue;
      }
      out += '\n';
      out += stub->second;
      out += '\n';
      ++documented;
      continue;
    }
    // A line break in a name or a title would end the fallback's comment or
    // declaration early and break the rest of the file.
    if (wiki_globals_has_line_break(name)) continue;
    if (defined_names.contains(name)) continue;
    if (!emitted.insert(name).second) continue;
    std::optional<std::string> target = wiki_globals_entry(titles, name);
    if (!target || wiki_globals_has_line_break(*target)) {
      target = "API_" + wiki_globals_entry(redirects, name).value_or(name);
      if (wiki_globals_has_line_break(*target)) target = "API_" + name;
    }
    out += '\n';
    out += wiki_documentation_link(*target);
    out += "\n---@return ...any\nfunction " + name + "(...) end\n";
    ++undocumented;
  }
  platform::log_info(WIKI_GLOBALS_LOG_TARGET, "  Wiki stubs: {} documented, {} undocumented", documented,
                     undocumented);
  return out;
}

}  // namespace orvane::stub_gen
