// The answers of the wiki's category listing and the game-data service as the
// loopback server gives them: hand-made shapes plus a seeded generator for sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stub_source_stand_ins/loopback_http_server.hpp"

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

// The build record and both tables for `build`.
void route_game_data(LoopbackHttpServer& server, std::string_view build = STAND_IN_BUILD);

// The default answers of a stand-in run: the four categories, 1,200 generated
// functions in the first (three pages) with the wiki stub pages' own titles after
// them, some repeated in another, a few titles that are no function, and the game data.
void route_stand_in_http_sources(LoopbackHttpServer& server);

// The distinct names the default listing yields.
inline constexpr std::size_t STAND_IN_WIKI_NAME_COUNT = 1205;

}  // namespace orvane::stand_ins
