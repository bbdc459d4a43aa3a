// The game wiki's page export: function pages by name, and structure pages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

using TextMap = std::map<std::string, std::string, std::less<>>;

// Keyed by page name (a title without "API:" / "API ", spaces as underscores).
struct WikiPages {
  TextMap pages;
  TextMap redirects;
  TextMap titles;
};

// One "<page>" of an export document, its fields decoded.
struct WikiExportPage {
  // Empty when the page has no title element.
  std::string title;
  bool redirect = false;
  std::optional<std::string> redirect_target;
  std::optional<std::string> text;
};

// The pages of an export document in document order; what precedes the first "<page>" is dropped.
std::vector<WikiExportPage> cut_wiki_export(std::string_view document);

// A title without a leading "API:" or "API ", spaces replaced by underscores.
std::string wiki_page_name(std::string_view title);

// Exports "API {name}" and "API:{name}" of every page name; a failed export gives empty maps.
WikiPages fetch_wiki_pages(const StubSources& sources, const std::vector<std::string>& page_names,
                           const HttpSettings& settings = default_http_settings());
// Structure name to page text for the "Structure {name}" pages; empty when the export failed.
TextMap fetch_wiki_structures(const StubSources& sources, const std::vector<std::string>& structure_names,
                              const HttpSettings& settings = default_http_settings());

}  // namespace orvane::stub_gen
