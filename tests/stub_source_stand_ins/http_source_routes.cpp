// The listing and game-data answers of the loopback server.
#include "stub_source_stand_ins/http_source_routes.hpp"

#include <algorithm>
#include <cctype>
#include <random>
#include <set>

#include "stub_source_stand_ins/wiki_stub_pages.hpp"

namespace orvane::stand_ins {

namespace {

std::string stand_in_percent_encode(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out += {'%', HEX[byte >> 4], HEX[byte & 15]};
    }
  }
  return out;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

HttpReply ok_reply(std::string body, std::string type) {
  HttpReply reply;
  reply.body = std::move(body);
  reply.headers = {{"Content-Type", std::move(type)}};
  return reply;
}

}  // namespace

std::string wiki_listing_target(std::string_view category, const std::optional<std::string>& token) {
  std::string target = "/api.php?action=query&list=categorymembers&cmtitle=" + stand_in_percent_encode(category) +
                       "&cmlimit=500&format=json";
  if (token) target += "&cmcontinue=" + stand_in_percent_encode(*token);
  return target;
}

std::string wiki_listing_page(const std::vector<std::string>& titles, const std::optional<std::string>& next_token) {
  std::string body = "{\"batchcomplete\":\"\",";
  if (next_token) body += "\"continue\":{\"cmcontinue\":" + json_string(*next_token) + ",\"continue\":\"-||\"},";
  body += "\"query\":{\"categorymembers\":[";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) body += ",";
    body += "{\"pageid\":" + std::to_string(1000 + i) + ",\"ns\":0,\"title\":" + json_string(titles[i]) + "}";
  }
  return body + "]}}";
}

void route_wiki_listing(LoopbackHttpServer& server, std::string_view category, const std::vector<std::string>& titles,
                        std::size_t page_size) {
  std::optional<std::string> token;
  std::size_t at = 0;
  do {
    const std::size_t end = std::min(titles.size(), at + page_size);
    std::optional<std::string> next;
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
  std::mt19937 random(seed);
  std::set<std::string> made;
  std::vector<std::string> titles;
  while (titles.size() < count) {
    const std::string name = std::string(VERBS[random() % 8]) + NOUNS[random() % 9] + std::to_string(random() % 100000);
    const bool namespaced = random() % 3 == 0;
    const std::string full = namespaced ? "C_" + std::string(NOUNS[random() % 9]) + "." + name : name;
    if (made.insert(full).second) titles.push_back(random() % 2 == 0 ? "API " + full : "API:" + full);
  }
  return titles;
}

void route_game_data(LoopbackHttpServer& server, std::string_view build) {
  server.route("/api/builds/wow/latest",
               ok_reply("{\"product\":\"wow\",\"version\":" + json_string(build) + "}", "application/json"));
  server.route("/db2/GlobalStrings/csv?build=" + stand_in_percent_encode(build) + "&locale=enUS",
               ok_reply("ID,BaseTag,TagText_lang,Flags\n1,ACCEPT,Accept,0\n2,CANCEL,Cancel,0\n"
                        "3,ERR_TOO_FAR,\"You are too far away, \"\"friend\"\".\",0\n",
                        "text/csv"));
  server.route("/db2/GlobalColor/csv",
               ok_reply("ID,LuaConstantName,Color\n1,RED_FONT_COLOR,-49088\n2,GREEN_FONT_COLOR,-15138560\n", "text/csv"));
}

void route_stand_in_http_sources(LoopbackHttpServer& server) {
  std::vector<std::string> functions = generated_wiki_titles(20240101, 1200);
  for (std::string& title : wiki_stub_listing_additions()) functions.push_back(std::move(title));
  route_wiki_listing(server, "Category:API_functions", functions);
  // Two names listed again under deprecated stand once in the result.
  route_wiki_listing(server, "Category:API_functions/deprecated",
                     {functions[3], functions[700], "API OldThing", "Category:API functions/sub"});
  route_wiki_listing(server, "Category:API_functions/Removed", {"API RemovedThing", "Help:Removed", "API:Gone Too"});
  route_wiki_listing(server, "Category:API_functions/Noflavor", {});
  route_game_data(server);
}

}  // namespace orvane::stand_ins
