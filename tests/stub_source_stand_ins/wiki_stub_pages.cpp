// Wiki API pages shaped like the game wiki's, for the stand-in page export.
#include "stub_source_stand_ins/wiki_stub_pages.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "stub_source_stand_ins/http_source_routes.hpp"

#ifndef ORVANE_STAND_INS_SOURCE_DIR
#error "ORVANE_STAND_INS_SOURCE_DIR must name the project's source folder"
#endif

namespace orvane::stand_ins {

namespace {

// The annotation lines above the shared set's CreateFrame declaration (its own
// link line left out: the page's stub gets one) and the declaration.
std::string shared_create_frame_declaration() {
  const std::filesystem::path wiki_lua = (std::filesystem::path(ORVANE_STAND_INS_SOURCE_DIR) / ".." / "shared" / "data" /
                                          "annotations" / "Annotations" / "Core" / "Data" / "Wiki.lua")
                                             .lexically_normal();
  std::ifstream in(wiki_lua, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("function CreateFrame(")) continue;
    std::size_t first = i;
    while (first > 0 && lines[first - 1].starts_with("---@")) --first;
    std::string body;
    for (std::size_t j = first; j <= i; ++j) body += lines[j] + (j < i ? "\n" : "");
    return body;
  }
  throw std::runtime_error("no CreateFrame declaration in " + wiki_lua.string());
}

// The page names of the first generated listing titles that are not namespaced.
std::vector<std::string> listed_plain_names(std::size_t count) {
  std::vector<std::string> names;
  for (const std::string& title : generated_wiki_titles(20240101, 1200)) {
    const std::string name = title.substr(4);
    if (name.find('.') != std::string::npos) continue;
    names.push_back(name);
    if (names.size() == count) break;
  }
  return names;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> wiki_stub_pages() {
  const std::vector<std::string> n = listed_plain_names(5);
  std::vector<std::pair<std::string, std::string>> pages;
  // A hand-written stub in a luals comment; the signature below it is not read.
  pages.emplace_back("API " + n[0], "{{wowapi}}\n<!-- luals\n---@param unit string\n---@return boolean\nfunction " +
                                        n[0] + "(unit) end\n-->\nChecks a unit.\n{{apisig|" + n[0] + "(unit)}}\n");
  // Signature with an optional bracketed argument, a heading and a definition term.
  pages.emplace_back("API " + n[1], "{{wowapi}}\nReturns a count.\n{{apisig|count = " + n[1] +
                                        "(unit [, showServer])}}\n\n==Arguments==\n:;unit : {{apitype|string}}\n"
                                        ":;showServer : {{apitype|boolean?}}\n\n;Returns\n:;count : number\n");
  // Its alternate version, listed as a subpage of its own.
  pages.emplace_back("API " + n[1] + "/Alt", "{{apisig|count = " + n[1] +
                                                 "(unit, index)}}\n==Arguments==\n:;unit : {{apitype|string}}\n"
                                                 ":;index : {{apitype|number}}\n==Returns==\n"
                                                 ":;count : {{apitype|number}}\n");
  // Plain words, a numbered item, a wiki link, a span type, nowiki tags and {{=}}.
  pages.emplace_back("API " + n[2], "{{apisig|name, index {{=}} " + n[2] +
                                        "(<nowiki>slot</nowiki>, kind)}}\n==Arguments==\n:;slot : number\n"
                                        ":;2. kind : [[API Kind|string]]\n==Returns==\n"
                                        ":;name : <span class=\"apitype\">string, number</span>\n"
                                        ":;index : {{apitype|number?}}\n");
  // Two signatures of one function: the second becomes an overload line.
  pages.emplace_back("API " + n[3], "{{apisig|" + n[3] + "(spellID) or " + n[3] +
                                        "(spellName, rank)}}\n== Parameters ==\n:;spellID : {{apitype|number}}\n");
  // A page whose stub would not parse: the writer falls back to its plain stub.
  pages.emplace_back("API " + n[4], "{{apisig|" + n[4] + "(unit or name)}}\n");
  pages.emplace_back("API CreateFrame", "{{wowapi}}\nCreates a frame.\n<!-- luals\n" +
                                            shared_create_frame_declaration() +
                                            "\n-->\n{{apisig|frame = CreateFrame(frameType [, name, parent, "
                                            "template, id])}}\n");
  return pages;
}

std::vector<std::pair<std::string, std::string>> wiki_widget_pages() {
  // The annotation set links this method to its page without annotating it.
  return {{"API Minimap PingLocation", "{{apisig|Minimap:PingLocation(x, y)}}\n==Arguments==\n"
                                       ":;x : {{apitype|number}}\n:;y : {{apitype|number}}\n"}};
}

std::vector<std::string> wiki_stub_listing_additions() {
  const std::vector<std::string> n = listed_plain_names(2);
  return {"API CreateFrame", "API " + n[1] + "/Alt"};
}

}  // namespace orvane::stand_ins
