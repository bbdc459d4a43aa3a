// The listing and game-data answers of the loopback server.
#include "stub_source_stand_ins/http_source_routes.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <set>

#include "stub_source_stand_ins/structure_wiki_pages.hpp"
#include "stub_source_stand_ins/wiki_stub_pages.hpp"

namespace orvane::stand_ins {

namespace {

// Keeps letters, digits and "-._~" and turns each other byte into a triplet, so a multi-byte UTF-8
// character becomes several. The server compares targets as raw text without decoding them, so a
// client has to encode the same way to reach a route built with this.
std::string stand_in_percent_encode(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // std::isalnum is undefined for negative values, and the shift below needs 0 to 255 to stay
    // inside HEX.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      // The high half of the byte comes first: ':' is 0x3A, so it becomes "%3A".
      out += {'%', HEX[byte >> 4], HEX[byte & 15]};
    }
  }
  return out;
}

// Puts a backslash before a quote or a backslash and passes other bytes through as they are, UTF-8
// included.
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Sets the body and the content type only; the status and the delivery settings keep the defaults
// of HttpReply.
HttpReply ok_reply(std::string body, std::string type) {
  HttpReply reply;
  reply.body = std::move(body);
  reply.headers = {{"Content-Type", std::move(type)}};
  return reply;
}

// Works character by character, so the "&" of an inserted entity is not escaped again: "a<b" gives
// "a&lt;b". The quote is covered because the result also goes into a double-quoted attribute.
std::string stand_in_xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit, which the decoder uses as its
// validity test.
int stand_in_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes form encoding, where "+" is a space. A "%" without two hexadecimal digits after it is
// kept as plain text rather than refused.
std::string stand_in_percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && stand_in_hex_digit(text[i + 1]) >= 0 &&
               stand_in_hex_digit(text[i + 2]) >= 0) {
      // For "%41" this is 4 * 16 + 1 = 65, the letter A.
      out.push_back(static_cast<char>(stand_in_hex_digit(text[i + 1]) * 16 + stand_in_hex_digit(text[i + 2])));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The decoded fields of a form body, the last of a repeated name winning.
std::map<std::string, std::string> stand_in_form_fields(std::string_view body) {
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    // The last field has no "&" after it, so the npos of find is clamped to the end of the body.
    const std::size_t end = std::min(body.find('&'), body.size());
    const std::string_view pair = body.substr(0, end);
    const std::size_t equals = std::min(pair.find('='), pair.size());
    // The split comes before the decoding, so an encoded "&" or "=" inside a value does not cut
    // it. A field without "=" gets an empty value.
    fields[stand_in_percent_decode(pair.substr(0, equals))] =
        stand_in_percent_decode(equals < pair.size() ? pair.substr(equals + 1) : std::string_view());
    // Drops the field and its "&", clamped because the last field has none. With
    // "pages=A&curonly=1" the first round removes 8 bytes and the second the remaining 9.
    body.remove_prefix(std::min(end + 1, body.size()));
  }
  return fields;
}

// Makes "API_Foo" and "API Foo" the same key. Both the stored and the requested titles have to go
// through it to meet.
std::string stand_in_title_key(std::string_view title) {
  std::string key(title);
  std::replace(key.begin(), key.end(), '_', ' ');
  return key;
}

}  // namespace

std::string wiki_export_document(const std::vector<const StandInWikiPage*>& pages) {
  std::string document =
      "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" version=\"0.11\" xml:lang=\"en\">\n"
      "  <siteinfo>\n    <sitename>Stand-in Wiki</sitename>\n    <base>http://127.0.0.1/wiki/Main_Page</base>\n"
      "  </siteinfo>\n";
  // Page ids count from 1 within one document, so the same page can have another id in another
  // answer.
  int id = 1;
  for (const StandInWikiPage* page : pages) {
    document += "  <page>\n    <title>" + stand_in_xml_escape(page->title) + "</title>\n    <ns>0</ns>\n    <id>" +
                std::to_string(id++) + "</id>\n";
    // The redirect element is written beside the page's text, not instead of it.
    if (page->redirect_to) document += "    <redirect title=\"" + stand_in_xml_escape(*page->redirect_to) + "\" />\n";
    const std::string text = stand_in_xml_escape(page->wikitext);
    // The id has already been stepped on for the next page, so page 1 carries revision 100002. The
    // byte count is that of the wikitext before escaping, which is what a reader holds after
    // parsing the XML.
    document += "    <revision>\n      <id>" + std::to_string(100000 + id) +
                "</id>\n      <model>wikitext</model>\n      <format>text/x-wiki</format>\n      <text bytes=\"" +
                std::to_string(page->wikitext.size()) + "\" xml:space=\"preserve\">" + text +
                "</text>\n    </revision>\n  </page>\n";
  }
  return document + "</mediawiki>\n";
}

void route_wiki_export(LoopbackHttpServer& server, std::vector<StandInWikiPage> pages, std::size_t cut_short_replies) {
  // The responder outlives this call and can run on several connection threads at once, so the
  // pages are shared and constant and the countdown is atomic.
  auto known = std::make_shared<const std::vector<StandInWikiPage>>(std::move(pages));
  auto to_cut = std::make_shared<std::atomic<std::size_t>>(cut_short_replies);
  server.respond("/wiki/Special:Export", [known, to_cut](const RecordedRequest& request) {
    const std::map<std::string, std::string> form = stand_in_form_fields(request.body);
    const auto curonly = form.find("curonly");
    // Both the method and the field are checked before any title is looked up; a missing "curonly"
    // is refused like a wrong one.
    if (request.method != "POST" || curonly == form.end() || curonly->second != "1") {
      HttpReply refused;
      refused.status = 400;
      refused.body = "the export takes a POST form with curonly=1";
      return refused;
    }
    std::map<std::string, const StandInWikiPage*, std::less<>> by_title;
    // The map points into the shared pages, which the captured pointer keeps alive. If two titles
    // have the same key, emplace keeps the first.
    for (const StandInWikiPage& page : *known) by_title.emplace(stand_in_title_key(page.title), &page);
    std::vector<const StandInWikiPage*> answered;
    std::set<const StandInWikiPage*> seen;
    const auto asked = form.find("pages");
    // A view into the form's own string, so the form has to live until the loop is done. Without a
    // "pages" field the answer is a document with no pages.
    std::string_view titles = asked == form.end() ? std::string_view() : std::string_view(asked->second);
    while (!titles.empty()) {
      const std::size_t end = std::min(titles.find('\n'), titles.size());
      const auto page = by_title.find(stand_in_title_key(titles.substr(0, end)));
      // Titles that are not known are left out without an error. Repeats are found by page, not by
      // spelling, so "API_Foo" after "API Foo" adds nothing.
      if (page != by_title.end() && seen.insert(page->second).second) answered.push_back(page->second);
      titles.remove_prefix(std::min(end + 1, titles.size()));
    }
    HttpReply reply = ok_reply(wiki_export_document(answered), "application/xml; charset=utf-8");
    std::size_t left = to_cut->load();
    // Takes one from the countdown without going below zero; a failed exchange reloads the current
    // value. Afterwards the variable holds the count before this request's step: with 2 to cut,
    // the requests see 2, 1 and then 0.
    while (left > 0 && !to_cut->compare_exchange_weak(left, left - 1)) {
    }
    // Cuts from the closing tag to the end. Page text cannot match here, since its "<" is escaped.
    if (left > 0) reply.body.resize(reply.body.rfind("</mediawiki>"));
    return reply;
  });
}

// The order of the parameters is part of the route's key, so a request with the same parameters in
// another order does not match. A token "500|page" is appended as "500%7Cpage".
std::string wiki_listing_target(std::string_view category, const std::optional<std::string>& token) {
  std::string target = "/api.php?action=query&list=categorymembers&cmtitle=" + stand_in_percent_encode(category) +
                       "&cmlimit=500&format=json";
  if (token) target += "&cmcontinue=" + stand_in_percent_encode(*token);
  return target;
}

std::string wiki_listing_page(const std::vector<std::string>& titles, const std::optional<std::string>& next_token) {
  std::string body = "{\"batchcomplete\":\"\",";
  // The continue object is present only when another page follows; its absence marks the last
  // page.
  if (next_token) body += "\"continue\":{\"cmcontinue\":" + json_string(*next_token) + ",\"continue\":\"-||\"},";
  body += "\"query\":{\"categorymembers\":[";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) body += ",";
    // Page ids start again at 1000 on each listing page, so they are not unique across a category.
    body += "{\"pageid\":" + std::to_string(1000 + i) + ",\"ns\":0,\"title\":" + json_string(titles[i]) + "}";
  }
  return body + "]}}";
}

void route_wiki_listing(LoopbackHttpServer& server, std::string_view category, const std::vector<std::string>& titles,
                        std::size_t page_size) {
  std::optional<std::string> token;
  std::size_t at = 0;
  // Runs at least once, so an empty category still gets a page with an empty list instead of a
  // 404. The page size has to be above zero, or the position would not move on.
  do {
    const std::size_t end = std::min(titles.size(), at + page_size);
    std::optional<std::string> next;
    // The token is the index where the next page starts. 1,200 titles at 500 a page give
    // "500|page", then "1000|page", then none.
    if (end < titles.size()) next = std::to_string(end) + "|page";
    const std::vector<std::string> page(titles.begin() + static_cast<std::ptrdiff_t>(at),
                                        titles.begin() + static_cast<std::ptrdiff_t>(end));
    server.route(wiki_listing_target(category, token), ok_reply(wiki_listing_page(page, next), "application/json"));
    token = next;
    at = end;
  } while (at < titles.size());
}

std::vector<std::string> generated_wiki_titles(std::uint32_t seed, std::size_t count) {
  static constexpr const char* VERBS[] = {"Get", "Set", "Is", "Has", "Can", "Clear", "Request", "Update"};
  static constexpr const char* NOUNS[] = {"Unit", "Item", "Spell", "Quest", "Map", "Guild", "Mount", "Toy", "Talent"};
  // The same seed repeats the same draws. Each title depends on all draws before it, so one
  // random() call added or removed changes the rest of the list.
  std::mt19937 random(seed);
  std::set<std::string> made;
  std::vector<std::string> titles;
  while (titles.size() < count) {
    const std::string name = std::string(VERBS[random() % 8]) + NOUNS[random() % 9] + std::to_string(random() % 100000);
    const bool namespaced = random() % 3 == 0;
    const std::string full = namespaced ? "C_" + std::string(NOUNS[random() % 9]) + "." + name : name;
    // Uniqueness is checked before the prefix is chosen, so "API X" and "API:X" cannot both
    // appear. A duplicate is dropped and the loop draws again, so the count must stay below the
    // number of possible names.
    if (made.insert(full).second) titles.push_back(random() % 2 == 0 ? "API " + full : "API:" + full);
  }
  return titles;
}

// The string table answers only to the exact build and locale in its query. The colour table is
// routed by path alone, which the server also matches when a request adds a query.
void route_game_data(LoopbackHttpServer& server, std::string_view build) {
  server.route("/api/builds/wow/latest",
               ok_reply("{\"product\":\"wow\",\"version\":" + json_string(build) + "}", "application/json"));
  // The rows cover awkward CSV input: one CRLF ending, a quoted field with a comma and doubled
  // quotes, a blank line, a tag that starts with a digit and a second CANCEL with another text.
  server.route("/db2/GlobalStrings/csv?build=" + stand_in_percent_encode(build) + "&locale=enUS",
               ok_reply("ID,BaseTag,TagText_lang,Flags\n"
                        "1,ACCEPT,Accept,0\n"
                        "2,CANCEL,Cancel,0\r\n"
                        "3,ERR_TOO_FAR,\"You are too far away, \"\"friend\"\".\",0\n"
                        "\n"
                        "4,2H_STAND_IN,Two-Handed,0\n"
                        "5,CANCEL,Cancel Order,0\n",
                        "text/csv"));
  // Rows that read as colours and rows that do not (hexadecimal, beyond 32 bits).
  server.route("/db2/GlobalColor/csv",
               ok_reply("ID,LuaConstantName,Color\n"
                        "1,RED_FONT_COLOR,-49088\n"
                        "2,GREEN_FONT_COLOR,-15138560\n"
                        "3,STAND_IN_WHITE,-1\n"
                        "4,STAND_IN_RED,16711680\n"
                        "5,STAND_IN_BLUE,+255\n"
                        "6,STAND_IN_HEX,0xff\n"
                        "7,STAND_IN_TOO_BIG,2147483648\n",
                        "text/csv"));
}

std::vector<StandInWikiPage> all_stand_in_wiki_pages() {
  // The hand-made stub, widget and structure pages replace a plain page of the same title.
  std::vector<StandInWikiPage> pages = stand_in_wiki_pages();
  std::vector<std::pair<std::string, std::string>> shaped = wiki_stub_pages();
  for (auto& page : wiki_widget_pages()) shaped.push_back(std::move(page));
  for (auto& page : structure_wiki_pages()) shaped.push_back(std::move(page));
  for (auto& [title, text] : shaped) {
    // The search includes pages added by earlier rounds, so of several shaped pages with one title
    // the last one's text wins.
    const auto same = std::find_if(pages.begin(), pages.end(), [&](const StandInWikiPage& p) { return p.title == title; });
    if (same != pages.end()) {
      same->wikitext = std::move(text);
      // A plain page may have been a redirect; the page that replaces it has text of its own.
      same->redirect_to.reset();
    } else {
      pages.push_back(StandInWikiPage{std::move(title), std::move(text), std::nullopt});
    }
  }
  return pages;
}

void route_resource_files(LoopbackHttpServer& server, const GitFixtureRepo& resources) {
  namespace fs = std::filesystem;
  const fs::path fixtures = fs::path(ORVANE_STAND_INS_SOURCE_DIR) / "tests" / "fixtures" / "stub_sources" / "resources";
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    const fs::path folder = fixtures / branch / "Resources";
    std::error_code ec;
    // With the error code given, a branch folder that cannot be opened yields no entries instead
    // of an exception, and that branch simply gets no routes.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file()) continue;
      // Binary mode keeps line endings and other bytes exactly as they are in the fixture.
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream body;
      body << in.rdbuf();
      // The head is looked up now, so a commit added to the branch later has no routes until this
      // is called again. The bytes come from the fixture folder, not from the repository.
      server.route(resource_file_target(resources.head(branch), entry.path().filename().string()),
                   ok_reply(body.str(), "text/plain; charset=utf-8"));
    }
  }
}

// Neither part is percent-encoded, so both have to be fit for a request target already.
std::string resource_file_target(std::string_view commit, std::string_view file) {
  return "/Ketho/BlizzardInterfaceResources/" + std::string(commit) + "/Resources/" + std::string(file);
}

void route_stand_in_http_sources(LoopbackHttpServer& server, const GitFixtureRepo& resources) {
  std::vector<std::string> functions = generated_wiki_titles(STAND_IN_WIKI_LISTING_SEED, 1200);
  // The additions go after the generated titles, so the fixed indexes 3 and 700 used below always
  // pick generated ones.
  for (std::string& title : wiki_stub_listing_additions()) functions.push_back(std::move(title));
  route_wiki_listing(server, "Category:API_functions", functions);
  // Two names listed again under deprecated stand once in the result.
  route_wiki_listing(server, "Category:API_functions/deprecated",
                     {functions[3], functions[700], "API OldThing", "Category:API functions/sub"});
  route_wiki_listing(server, "Category:API_functions/Removed", {"API RemovedThing", "Help:Removed", "API:Gone Too"});
  // Served as one page with an empty list, which is different from a category that has no route.
  route_wiki_listing(server, "Category:API_functions/Noflavor", {});
  route_game_data(server);
  route_wiki_export(server, all_stand_in_wiki_pages());
  route_resource_files(server, resources);
}

}  // namespace orvane::stand_ins
