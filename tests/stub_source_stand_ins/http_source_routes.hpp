// The answers of the wiki's category listing and the game-data service as the
// loopback server gives them: hand-made shapes plus a seeded generator for sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stub_source_stand_ins/git_fixture_repo.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"
#include "stub_source_stand_ins/wiki_export_pages.hpp"

namespace orvane::stand_ins {

inline constexpr std::string_view STAND_IN_BUILD = "11.0.2.56421";

// The request target of one listing page of `category`.
std::string wiki_listing_target(std::string_view category, const std::optional<std::string>& token);

// One listing page's answer: the titles and, when given, the next token.
std::string wiki_listing_page(const std::vector<std::string>& titles, const std::optional<std::string>& next_token);

// Serves `titles` as `category`'s listing, `page_size` a page, tokens "<n>|page".
void route_wiki_listing(LoopbackHttpServer& server, std::string_view category, const std::vector<std::string>& titles,
                        std::size_t page_size = 500);

// `count` distinct "API <name>" titles made from `seed`, in a shuffled order.
std::vector<std::string> generated_wiki_titles(std::uint32_t seed, std::size_t count);

// The seed of the default listing's generated function titles.
inline constexpr std::uint32_t STAND_IN_WIKI_LISTING_SEED = 20240101;

// The export document the wiki answers for `pages`: its header and site information,
// the pages in the order given, and the closing tag.
std::string wiki_export_document(const std::vector<const StandInWikiPage*>& pages);

// The export page "/wiki/Special:Export": answers a POST of the form "pages" (titles
// joined by line feeds, underscores read as spaces) and "curonly=1" with the pages of
// `pages` that were asked for, each once, in the order asked. The first
// `cut_short_replies` answers lose their closing tag; a form without "curonly=1" gets 400.
void route_wiki_export(LoopbackHttpServer& server, std::vector<StandInWikiPage> pages,
                       std::size_t cut_short_replies = 0);

// The build record and both tables for `build`.
void route_game_data(LoopbackHttpServer& server, std::string_view build = STAND_IN_BUILD);

// The request target of a resource file at one commit.
std::string resource_file_target(std::string_view commit, std::string_view file);

// Every file of tests/fixtures/stub_sources/resources/<branch>/Resources at the head
// commit of its branch in `resources`.
void route_resource_files(LoopbackHttpServer& server, const GitFixtureRepo& resources);

// The default answers of a stand-in run: the four categories, 1,200 generated
// functions in the first (three pages) with the wiki stub pages' own titles after
// them, some repeated in another, a few titles that are no function, the game data,
// the wiki export of all_stand_in_wiki_pages() and the resource files.
void route_stand_in_http_sources(LoopbackHttpServer& server, const GitFixtureRepo& resources);

// The export's pages: stand_in_wiki_pages(), with the wiki stub, widget and structure
// pages replacing a page of the same title or added after them.
std::vector<StandInWikiPage> all_stand_in_wiki_pages();

// The distinct names the default listing yields.
inline constexpr std::size_t STAND_IN_WIKI_NAME_COUNT = 1205;

}  // namespace orvane::stand_ins
