// The game wiki's page export: function pages by name, and structure pages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

using TextMap = std::map<std::string, std::string, std::less<>>;

// Keyed by page name (a title without "API:" / "API ", spaces as underscores).
struct WikiPages {
  TextMap pages;
  TextMap redirects;
  TextMap titles;
};

// Exports "API {name}" and "API:{name}" of every page name; a failed export gives empty maps.
WikiPages fetch_wiki_pages(const StubSources& sources, const std::vector<std::string>& page_names);
// Structure name to page text for the "Structure {name}" pages; empty when the export failed.
TextMap fetch_wiki_structures(const StubSources& sources, const std::vector<std::string>& structure_names);

}  // namespace orvane::stub_gen
