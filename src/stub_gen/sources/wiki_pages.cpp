// The wiki page export cut into pages: function pages with their redirects followed,
// and structure pages.
#include "stub_gen/sources/wiki_pages.hpp"

#include <algorithm>

#include "platform/log.hpp"
#include "stub_gen/secret_stubs/stub_line_names.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "stub_gen/sources/wiki_export_cache.hpp"
#include "stub_gen/sources/wiki_export_fields.hpp"

namespace orvane::stub_gen {

namespace {

// Turns the wiki's export documents into maps keyed by underscored names. Both fetchers get a
// single document through cached_wiki_export, cut it with cut_wiki_export and sort the pages by
// title; a failed export is logged and gives an empty result. Function pages take two rounds:
// texts and redirects are gathered first, and redirects are resolved only when the whole document
// has been read, since a target may come after the page that names it. Structure pages skip
// redirects.
constexpr std::string_view WIKI_PAGE_OPENING = "<page>";
// The trailing space belongs to the lead, so "Structure Foo Bar" is cut to "Foo Bar" and stored as
// "Foo_Bar".
constexpr std::string_view STRUCTURE_TITLE_LEAD = "Structure ";
// Hops followed beyond a redirect's own target.
constexpr int WIKI_REDIRECT_FURTHER_HOPS = 5;

std::string wiki_title_underscored(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

}  // namespace

std::vector<WikiExportPage> cut_wiki_export(std::string_view document) {
  std::vector<WikiExportPage> pages;
  std::size_t at = document.find(WIKI_PAGE_OPENING);
  while (at != std::string_view::npos) {
    // The search starts behind the current marker; from `at` itself it would find the same page
    // again and never end.
    const std::size_t next = document.find(WIKI_PAGE_OPENING, at + WIKI_PAGE_OPENING.size());
    const std::string_view part = document.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    WikiExportPage page;
    page.title = wiki_export_element_text(part, "title").value_or(std::string());
    // Matched without a closing bracket, because the element carries its target as an attribute.
    page.redirect = part.find("<redirect") != std::string_view::npos;
    if (page.redirect) page.redirect_target = wiki_export_attribute(part, "redirect", "title");
    page.text = wiki_export_element_text(part, "text");
    pages.push_back(std::move(page));
    at = next;
  }
  return pages;
}

std::string wiki_page_name(std::string_view title) {
  // Both leads are four bytes long, so one cut serves either, and only one lead is removed: "API
  // UnitName" gives "UnitName", "API API Foo" gives "API_Foo".
  if (title.size() >= 4 && (title.starts_with("API:") || title.starts_with("API "))) title.remove_prefix(4);
  return wiki_title_underscored(title);
}

WikiPages fetch_wiki_pages(const StubSources& sources, const std::vector<std::string>& page_names,
                           const HttpSettings& settings) {
  std::vector<std::string> titles;
  titles.reserve(page_names.size() * 2);
  wiki_title_candidates(page_names, titles);
  platform::Result<std::string> document =
      cached_wiki_export(sources, "wiki-export", wiki_cache_key(page_names), titles, settings);
  if (!document.ok()) {
    platform::log_error(STUB_GEN_SOURCES_LOG_TARGET, "Wiki export failed: {} — wiki pages will be empty",
                        document.failure().message);
    return {};
  }

  WikiPages wiki;
  TextMap raw_redirects;
  for (WikiExportPage& page : cut_wiki_export(document.value())) {
    std::string name = wiki_page_name(page.title);
    if (page.redirect) {
      if (page.redirect_target) raw_redirects.insert_or_assign(std::move(name), wiki_page_name(*page.redirect_target));
    } else if (page.text) {
      // The title keeps its lead where the key has lost it: "API UnitName" is stored as "UnitName"
      // to "API_UnitName". `name` is copied here because the next line moves it away.
      wiki.titles.insert_or_assign(name, wiki_title_underscored(page.title));
      wiki.pages.insert_or_assign(std::move(name), std::move(*page.text));
    }
  }
  // "API:Foo" may redirect to "API Foo", and both shorten to "Foo". The page with a text wins, and
  // dropping the redirect before chains are followed also makes a chain stop at a name that has
  // its own page.
  std::erase_if(raw_redirects, [&](const auto& entry) { return wiki.pages.contains(entry.first); });

  for (const auto& [name, target] : raw_redirects) {
    const std::string* final_target = &target;
    // For A to B to C the walk starts at B, reaches C in one hop and stops there, as C is no
    // redirect. The bound also ends loops: with A to B and B to A, the entry for A stops on A
    // after five hops.
    for (int hop = 0; hop < WIKI_REDIRECT_FURTHER_HOPS; ++hop) {
      const auto further = raw_redirects.find(*final_target);
      if (further == raw_redirects.end()) break;
      final_target = &further->second;
    }
    wiki.redirects.emplace(name, *final_target);
  }
  // Byte order of the redirect names: a chain cut off after its last hop may end on a
  // redirect that an earlier entry has just given a page, and the outcome must not vary.
  for (const auto& [name, final_target] : wiki.redirects) {
    // A target that the export did not contain leaves the redirect recorded but without a page.
    if (const auto text = wiki.pages.find(final_target); text != wiki.pages.end()) {
      std::string copy = text->second;
      wiki.pages.insert_or_assign(name, std::move(copy));
    }
    if (const auto title = wiki.titles.find(final_target); title != wiki.titles.end() && !wiki.titles.contains(name)) {
      std::string copy = title->second;
      wiki.titles.emplace(name, std::move(copy));
    }
  }
  return wiki;
}

TextMap fetch_wiki_structures(const StubSources& sources, const std::vector<std::string>& structure_names,
                              const HttpSettings& settings) {
  if (structure_names.empty()) return {};
  const std::vector<std::string> titles = structure_page_titles(structure_names);
  platform::Result<std::string> document =
      cached_wiki_export(sources, "wiki-structures", wiki_cache_key(titles), titles, settings);
  if (!document.ok()) {
    platform::log_error(STUB_GEN_SOURCES_LOG_TARGET,
                        "Wiki structure export failed: {} — wiki structure pages will be empty",
                        document.failure().message);
    return {};
  }
  TextMap structures;
  for (WikiExportPage& page : cut_wiki_export(document.value())) {
    // The title test also guarantees that the lead cut off below is really there.
    if (page.redirect || !page.text || !page.title.starts_with(STRUCTURE_TITLE_LEAD)) continue;
    structures.insert_or_assign(wiki_title_underscored(std::string_view(page.title).substr(STRUCTURE_TITLE_LEAD.size())),
                                std::move(*page.text));
  }
  return structures;
}

}  // namespace orvane::stub_gen
