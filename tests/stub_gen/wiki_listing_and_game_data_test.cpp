// The two background downloads in process against the loopback server: the wiki
// category listing (pages, continuation, bad answers, endless listings) and the
// game-data tables (the build lookup's failures, the table addresses).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "stub_gen/sources/wago_global_csvs.hpp"
#include "stub_gen/sources/wiki_function_names.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"

namespace orvane::stub_gen {
namespace {

using stand_ins::HttpReply;
using stand_ins::LoopbackHttpServer;
using stand_ins::route_wiki_listing;
using stand_ins::wiki_listing_page;
using stand_ins::wiki_listing_target;

constexpr const char* FUNCTIONS = "Category:API_functions";

// Holds one server and everything a test hands to the downloads. The server is declared first, so
// it is destroyed last and outlives the settings and addresses that refer to it.
struct DownloadFixture {
  LoopbackHttpServer server;
  StubSources sources;
  std::vector<std::chrono::seconds> waits;
  HttpSettings settings;
  DownloadFixture() {
    sources.wiki_base_url = server.origin();
    sources.game_data_base_url = server.origin();
    // Records each wait instead of sleeping, so retry tests finish at once and can count the
    // waits. The lambda captures this: a copied or moved fixture would still write to the waits of
    // the object it came from, so keep each fixture in place as a local variable.
    settings.sleeper = [this](std::chrono::seconds wait) { waits.push_back(wait); };
    // These three categories start out as empty listings, so a test only has to script the
    // functions category. A test may route one of them again, and the later route then replaces
    // the empty one.
    for (const char* category : {"Category:API_functions/Removed", "Category:API_functions/deprecated",
                                 "Category:API_functions/Noflavor"}) {
      route_wiki_listing(server, category, {});
    }
  }
  // Keeps the order in which the server lists its requests; tests index the result by position to
  // check which address was asked for first, second and so on.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& request : server.requests()) out.push_back(request.target);
    return out;
  }
};

HttpReply body_reply(std::string body, int status = 200) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// The 1200 titles are served 500 to a page, which gives pages of 500, 500 and 200 and the tokens
// "500|page" and "1000|page". The first five titles are replaced by edge cases: two spellings of
// one name, a bare lead that leaves an empty name, and two titles without the API lead that must
// be dropped.
TEST(WikiFunctionNames, PagesThroughLongCategoriesAndMergesTheNames) {
  DownloadFixture fixture;
  std::vector<std::string> titles = stand_ins::generated_wiki_titles(7, 1200);
  titles[0] = "API Foo Bar";
  titles[1] = "API:Foo_Bar";
  titles[2] = "API:";
  titles[3] = "Category:API functions/Sub";
  titles[4] = "AP";
  route_wiki_listing(fixture.server, FUNCTIONS, titles);
  // Both titles already occur in the functions category, so this listing logs 2 functions but adds
  // nothing to the merged result.
  route_wiki_listing(fixture.server, "Category:API_functions/deprecated", {titles[10], "API Foo Bar"});
  testing::internal::CaptureStderr();
  const auto names = wiki_function_names(fixture.sources, fixture.settings);
  // The capture ends before the first ASSERT. A failing ASSERT returns from the test, and a
  // capture left open would break the next CaptureStderr, since gtest allows one at a time.
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(names.ok()) << names.failure().message;

  std::vector<std::string> expected;
  // Starts behind the five edge cases and cuts the four characters of the API lead. Duplicates are
  // not removed here, so the comparison also relies on the generated titles giving distinct names:
  // 1195 of them, plus "Foo_Bar" and the empty name, make 1197.
  for (std::size_t i = 5; i < titles.size(); ++i) {
    std::string name = titles[i].substr(4);
    std::replace(name.begin(), name.end(), ' ', '_');
    expected.push_back(name);
  }
  expected.push_back("Foo_Bar");
  expected.push_back("");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names.value(), expected);

  const std::vector<std::string> targets = fixture.targets();
  ASSERT_EQ(targets.size(), 6u);  // three pages, then one page of each other category
  EXPECT_EQ(targets[0], wiki_listing_target(FUNCTIONS, std::nullopt));
  EXPECT_EQ(targets[1], wiki_listing_target(FUNCTIONS, "500|page"));
  EXPECT_EQ(targets[2], wiki_listing_target(FUNCTIONS, "1000|page"));
  // Written out in full so that the target helper itself is checked against a literal: ":" must
  // arrive as %3A and "|" as %7C.
  EXPECT_EQ(targets[1], "/api.php?action=query&list=categorymembers&cmtitle=Category%3AAPI_functions&cmlimit=500"
                        "&format=json&cmcontinue=500%7Cpage");
  const std::string info = "[INFO  orvane_stub_gen::stub_gen::sources]   ";
  // Counted per category before merging: 1200 titles less the two without an API lead. "Foo_Bar"
  // is still counted twice here and becomes one name only in the merged total.
  EXPECT_NE(log.find(info + "Category:API_functions: 1198 functions\n"), std::string::npos) << log;
  EXPECT_NE(log.find(info + "Category:API_functions/deprecated: 2 functions\n"), std::string::npos);
  EXPECT_NE(log.find(info + "Category:API_functions/Noflavor: 0 functions\n"), std::string::npos);
  EXPECT_NE(log.find(info + "Discovered " + std::to_string(expected.size()) +
                     " unique function names from wiki categories\n"),
            std::string::npos);
  EXPECT_TRUE(fixture.waits.empty());
}

TEST(WikiFunctionNames, BadAnswersAreRetriedThenFailWithTheCategoryAndUrl) {
  struct Case {
    const char* name;
    std::string body;
    std::string problem;  // the start of what follows "{url}: "
  };
  // Columns count from 1 and point at the offending character: in "second value" the first object
  // fills columns 1 to 32, a space follows, and the extra "{" is column 34. The nesting limit
  // trips at the 128th open bracket. In "deep inside a member" four containers are already open
  // after 34 characters, so 124 more brackets lead to column 158. An error object wins over a
  // valid list beside it, and a code or info that is not a string reads as empty text.
  const std::vector<Case> cases = {
      {"html", "<!DOCTYPE html><html>maintenance</html>", "invalid JSON: expected value at line 1 column 1 "},
      {"second value", R"({"query":{"categorymembers":[]}} {})",
       "invalid JSON: trailing characters at line 1 column 34 "},
      {"cut short", R"({"query":{"categorymembers":[{"title":"API A"},)",
       "invalid JSON: EOF while parsing a value at line 1 column 47 "},
      {"bad member further on", R"({"query":{"categorymembers":[{"title":"API A"}]},"x":[01]})",
       "invalid JSON: invalid number at line 1 column 56 "},
      // Nesting ends at the limit, in a skipped value and inside the members alike.
      {"deep nesting", std::string(100000, '['), "invalid JSON: recursion limit exceeded at line 1 column 128 "},
      {"deep inside a member", R"({"query":{"categorymembers":[{"x":)" + std::string(100000, '['),
       "invalid JSON: recursion limit exceeded at line 1 column 158 "},
      {"error beside a list", R"({"error":{"code":"badcontinue","info":"Invalid continue"},"query":{"categorymembers":[]}})",
       "API error badcontinue: Invalid continue (tried 4 times)"},
      {"error without strings", R"({"error":{"code":5}})", "API error :  (tried 4 times)"},
      {"no list", R"({"query":{"categorymembers":{}}})", "response has no categorymembers list (tried 4 times)"},
      {"not an object", R"([1,2])", "response has no categorymembers list (tried 4 times)"},
  };
  for (const Case& each : cases) {
    // A new fixture for each case makes the request and wait counts below start from zero.
    DownloadFixture fixture;
    fixture.server.route(wiki_listing_target(FUNCTIONS, std::nullopt), body_reply(each.body));
    testing::internal::CaptureStderr();
    const auto names = wiki_function_names(fixture.sources, fixture.settings);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(names.ok()) << each.name;
    const std::string start =
        std::string(FUNCTIONS) + ": " + fixture.server.url(wiki_listing_target(FUNCTIONS, std::nullopt)) + ": ";
    const std::string& message = names.failure().message;
    // rfind with position 0 can match only at the start, so this is a prefix test. The JSON texts
    // end in a space so that "column 1 " cannot match a column such as 12.
    EXPECT_EQ(message.rfind(start + each.problem, 0), 0u) << each.name << ": " << message;
    EXPECT_TRUE(message.ends_with(" (tried 4 times)")) << message;
    // Four tries have three waits between them. A total of four also shows that the failure ends
    // the whole call, as none of the other categories is requested.
    EXPECT_EQ(fixture.server.requests().size(), 4u) << each.name;
    EXPECT_EQ(fixture.waits.size(), 3u) << each.name;
    EXPECT_NE(log.find("retrying in 45s"), std::string::npos) << each.name;
  }
}

TEST(WikiFunctionNames, TakesTheStringTitlesOfObjectMembersAndSkipsEverythingElse) {
  DownloadFixture fixture;
  // A key given twice counts as its last; a token that is no string ends the category.
  const std::string body =
      R"({"batchcomplete":"","limits":{"categorymembers":500},"query":{"categorymembers":[1,"API Str",)"
      R"({"title":5},{"ns":0,"title":"API \u0041b\/c"},{"title":"API Old","title":"API New"},{"title":"API Gone",)"
      R"("title":null},{"title":"API Deep","extra":{"a":[1,2.5e3,{"b":[true,false,null]}]}}],"other":[]},)"
      R"("continue":{"cmcontinue":"x","cmcontinue":7}})";
  // Of the members, the number, the bare string, the numeric title and the title whose last value
  // is null are skipped. The title with escapes decodes to "API Ab/c", and "API New" replaces "API
  // Old" in the same object.
  fixture.server.route(wiki_listing_target(FUNCTIONS, std::nullopt), body_reply(body));
  testing::internal::CaptureStderr();
  const auto names = wiki_function_names(fixture.sources, fixture.settings);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(names.ok()) << names.failure().message;
  EXPECT_EQ(names.value(), (std::vector<std::string>{"Ab/c", "Deep", "New"}));
  // Following the earlier token "x" would add a fifth request. The last cmcontinue is the number
  // 7, so the listing ends after its first page.
  EXPECT_EQ(fixture.server.requests().size(), 4u);  // one page per category
}

TEST(WikiFunctionNames, PermanentFailuresAndRepeatedTokensEndAtOnce) {
  {
    DownloadFixture fixture;
    // A 404 is not retried: there is one request, and the message lacks the "(tried 4 times)"
    // ending that retried failures carry.
    fixture.server.route(wiki_listing_target(FUNCTIONS, std::nullopt), body_reply("", 404));
    const auto names = wiki_function_names(fixture.sources, fixture.settings);
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(names.failure().message, std::string(FUNCTIONS) + ": " +
                                           fixture.server.url(wiki_listing_target(FUNCTIONS, std::nullopt)) +
                                           ": http status: 404");
    EXPECT_EQ(fixture.server.requests().size(), 1u);
  }
  {
    // Page 1 hands out "a", page "a" hands out "b", page "b" hands out "a" again.
    DownloadFixture fixture;
    // The cycle is two tokens long, so comparing a token only with the one before it would miss
    // the repeat. The listing fails as soon as "a" comes back, before asking for that page again,
    // hence three requests.
    fixture.server.route(wiki_listing_target(FUNCTIONS, std::nullopt), body_reply(wiki_listing_page({"API X"}, "a")));
    fixture.server.route(wiki_listing_target(FUNCTIONS, "a"), body_reply(wiki_listing_page({"API Y"}, "b")));
    fixture.server.route(wiki_listing_target(FUNCTIONS, "b"), body_reply(wiki_listing_page({"API Z"}, "a")));
    const auto names = wiki_function_names(fixture.sources, fixture.settings);
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(names.failure().message, "Category:API_functions: listing does not end");
    EXPECT_EQ(fixture.server.requests().size(), 3u);
    EXPECT_TRUE(fixture.waits.empty());
  }
}

TEST(WikiFunctionNames, ACategoryPastTheLastAllowedPageDoesNotEnd) {
  DownloadFixture fixture;
  // Every page hands out a new token: only the page count can stop it.
  std::vector<HttpReply> pages;
  // Runs to the limit inclusive, giving one reply more than may be fetched. The listing is
  // therefore stopped by its own page count and not by the replies running out.
  for (int page = 0; page <= WIKI_LISTING_MAX_PAGES; ++page) {
    pages.push_back(body_reply(wiki_listing_page({"API F" + std::to_string(page)}, "t" + std::to_string(page))));
  }
  // Routed by path alone, because the query changes with every token.
  fixture.server.route("/api.php", std::move(pages));
  const auto names = wiki_function_names(fixture.sources, fixture.settings);
  ASSERT_FALSE(names.ok());
  EXPECT_EQ(names.failure().message, "Category:API_functions: listing does not end");
  EXPECT_EQ(fixture.server.requests().size(), static_cast<std::size_t>(WIKI_LISTING_MAX_PAGES));
}

TEST(FetchWagoGlobalCsvs, FetchesTheLatestBuildsTablesAsReceived) {
  DownloadFixture fixture;
  stand_ins::route_game_data(fixture.server);
  testing::internal::CaptureStderr();
  const auto data = fetch_wago_global_csvs(fixture.sources, fixture.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(data.ok()) << data.failure().message;
  EXPECT_EQ(data.value().build, stand_ins::STAND_IN_BUILD);
  EXPECT_TRUE(data.value().global_strings_csv.starts_with("ID,BaseTag,TagText_lang,"));
  EXPECT_TRUE(data.value().global_color_csv.starts_with("ID,LuaConstantName,Color\n"));
  // The order is fixed: the build must be known before the GlobalStrings address can be formed.
  // GlobalColor is requested without a build or locale.
  EXPECT_EQ(fixture.targets(), (std::vector<std::string>{"/api/builds/wow/latest",
                                                         "/db2/GlobalStrings/csv?build=11.0.2.56421&locale=enUS",
                                                         "/db2/GlobalColor/csv"}));
  const std::string host = fixture.server.origin().substr(7);
  const std::string info = "[INFO  orvane_stub_gen::stub_gen::sources]   ";
  EXPECT_NE(log.find(info + "Fetching GlobalStrings from " + host + "...\n"), std::string::npos) << log;
  EXPECT_NE(log.find(info + "Using retail build: 11.0.2.56421\n"), std::string::npos);
  EXPECT_NE(log.find(info + "Fetching GlobalColor from " + host + "...\n"), std::string::npos);
}

TEST(FetchWagoGlobalCsvs, ABuildTextFromTheNetworkCannotChangeTheTableRequest) {
  DownloadFixture fixture;
  fixture.server.route("/api/builds/wow/latest", body_reply(R"({"version":"1.2&locale=xx#y z"})"));
  // The path-only route answers whatever the query holds, so a wrongly built query would still be
  // served; the comparison of the target below is what catches it.
  fixture.server.route("/db2/GlobalStrings/csv", body_reply("ID,BaseTag,TagText_lang\n"));
  fixture.server.route("/db2/GlobalColor/csv", body_reply("ID,LuaConstantName,Color\n"));
  const auto data = fetch_wago_global_csvs(fixture.sources, fixture.settings);
  ASSERT_TRUE(data.ok()) << data.failure().message;
  EXPECT_EQ(data.value().build, "1.2&locale=xx#y z");
  // The build is returned unchanged but percent-encoded in the address. Unencoded, its "&" would
  // start a second locale parameter and its "#" would cut off the rest of the query.
  EXPECT_EQ(fixture.targets().at(1), "/db2/GlobalStrings/csv?build=1.2%26locale%3Dxx%23y%20z&locale=enUS");
}

TEST(FetchWagoGlobalCsvs, FailuresCarryTheirTexts) {
  struct Case {
    const char* name;
    HttpReply build;
    int color_status;
    std::string expected_start;
  };
  // The "deep nesting" body opens one object in 5 characters, so the 127th array bracket is the
  // 128th level and sits at column 132. With a repeated version key the last one counts, so a null
  // after "11.0" means there is no version, and the message then quotes the body.
  const std::vector<Case> cases = {
      {"404 build", body_reply("", 404), 200, "Failed to fetch wago build for wow: {origin}/api/builds/wow/latest: http status: 404"},
      {"second value", body_reply(R"({"version":"1"} {"version":"2"})"), 200,
       "Failed to parse wago build JSON for wow: trailing characters at line 1 column 17"},
      {"deep nesting", body_reply(R"({"a":)" + std::string(100000, '[')), 200,
       "Failed to parse wago build JSON for wow: recursion limit exceeded at line 1 column 132"},
      {"last version not a string", body_reply(R"({"version":"11.0","version":null})"), 200,
       R"(No 'version' field in wago build response for wow: {"version":"11.0","version":null})"},
      {"numeric version", body_reply(R"({"version":11})"), 200,
       R"(No 'version' field in wago build response for wow: {"version":11})"},
      {"array", body_reply(R"(["11.0"])"), 200, R"(No 'version' field in wago build response for wow: ["11.0"])"},
      {"color fails", body_reply(R"({"version":"11.0"})"), 404,
       "Failed to fetch GlobalColor CSV from {host}: {origin}/db2/GlobalColor/csv: http status: 404"},
  };
  for (const Case& each : cases) {
    DownloadFixture fixture;
    fixture.server.route("/api/builds/wow/latest", each.build);
    fixture.server.route("/db2/GlobalStrings/csv", body_reply("ID,BaseTag,TagText_lang\n"));
    fixture.server.route("/db2/GlobalColor/csv", body_reply("ID\n", each.color_status));
    // The expected text is completed per case, because the server's address is known only once its
    // fixture exists.
    std::string expected = each.expected_start;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{origin}", fixture.server.origin()},
                                     {"{host}", fixture.server.origin().substr(7)}}) {
      // Searches from the start after each replacement; it ends because the inserted address never
      // contains the placeholder itself.
      for (std::size_t at; (at = expected.find(key)) != std::string::npos;) expected.replace(at, key.size(), value);
    }
    testing::internal::CaptureStderr();
    const auto data = fetch_wago_global_csvs(fixture.sources, fixture.settings);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(data.ok()) << each.name;
    EXPECT_EQ(data.failure().message.rfind(expected, 0), 0u) << each.name << ": " << data.failure().message;
  }
}

}  // namespace
}  // namespace orvane::stub_gen
