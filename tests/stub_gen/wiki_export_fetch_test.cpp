// The wiki export against the loopback stand-in: batches and the form they send, the
// cache file (freshness, the refresh variable, the sweep, a torn or unwritable
// file), redirects, structure pages, and replies that stay cut short.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/wiki_export_cache.hpp"
#include "stub_gen/sources/wiki_pages.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"
#include "stub_source_stand_ins/wiki_export_pages.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using stand_ins::HttpReply;
using stand_ins::LoopbackHttpServer;
using stand_ins::StandInWikiPage;

// Runs the wiki download against a local HTTP server and checks requests, cache files, log lines
// and results together. Each test builds a fixture that points the sources at that server and the
// cache at a temporary folder, then sets a route before it fetches. Titles go out as form posts in
// batches, the replies are joined into one document, and that document is stored and cut into
// pages. Waits between tries are recorded and not slept. The fixture changes process-wide
// environment variables, so two tests must not run at once in one process.
const std::string SOURCES_INFO = "[INFO  orvane_stub_gen::stub_gen::sources] ";
const std::string SOURCES_WARN = "[WARN  orvane_stub_gen::stub_gen::sources] ";
const std::string SOURCES_ERROR = "[ERROR orvane_stub_gen::stub_gen::sources] ";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts one environment variable back as it was.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // The value is copied because a later setenv can invalidate the pointer getenv returned. A
    // variable that was not set leaves old_ empty, and the destructor then unsets it again.
    if (const char* value = std::getenv(name)) old_ = value;
  }
  ~SavedVariable() { set(old_); }
  // No value removes the variable, while an empty string sets it to empty. The refresh tests
  // depend on that difference.
  void set(const std::optional<std::string>& value) const {
    if (value) ::setenv(name_, value->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name must outlive this object.
  const char* name_;
  std::optional<std::string> old_;
};

// A loopback wiki whose cache folder lies in the test's own folder.
struct WikiExportFixture {
  // Declared first and so destroyed last, after the server has gone and the variables are back.
  test::TempDir dir;
  LoopbackHttpServer server;
  StubSources sources;
  HttpSettings settings;
  // The waits asked for, in order. Their number shows how many retries took place.
  std::vector<std::chrono::seconds> waits;
  SavedVariable local{"LOCALAPPDATA"};
  SavedVariable refresh{WIKI_REFRESH_VARIABLE};

  WikiExportFixture() {
    sources.wiki_base_url = server.origin();
    // The lambda holds `this`, so a fixture must stay where it was built and not be copied or
    // moved.
    settings.sleeper = [this](std::chrono::seconds wait) { waits.push_back(wait); };
    local.set((dir.path() / "cache").string());
    // Cleared so that a refresh variable in the developer's own environment cannot turn cache hits
    // into downloads.
    refresh.set(std::nullopt);
  }
  // The program adds its own folder below LOCALAPPDATA. Neither folder exists until a fetch or a
  // test makes it.
  fs::path cache() const { return dir.path() / "cache" / "orvane-ls"; }
  std::size_t export_requests() const { return server.requests().size(); }

  // Runs `call` and hands back what it logged.
  std::string logged(const std::function<void()>& call) const {
    // The capture is process-wide and cannot be nested, so `call` must not use logged() itself.
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
  }
};

// The empty third field means that the page is not a redirect.
StandInWikiPage function_page(const std::string& name, const std::string& text) {
  return {"API " + name, text, std::nullopt};
}

std::vector<std::string> numbered_names(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("Name" + std::to_string(i));
  return names;
}

std::string written_export(const std::vector<const StandInWikiPage*>& pages) {
  return stand_ins::wiki_export_document(pages);
}

TEST(WikiExport, TitlesGoInBatchesOf4000LoggedOneByOneAndJoinIntoOneDocument) {
  WikiExportFixture fixture;
  // One title more than a batch holds, giving requests of 4000 and 1. Known pages sit at both
  // ends, so each batch brings back one page and the join can be checked.
  std::vector<std::string> titles = numbered_names(4001);
  titles[0] = "API First Page";
  titles[4000] = "API Last_Page";
  stand_ins::route_wiki_export(fixture.server, {{"API First Page", "first & <one>", std::nullopt},
                                                {"API Last Page", "last", std::nullopt}});
  // Starts as an empty success because the lambda assigns the real result later.
  platform::Result<std::string> document("");
  const std::string log =
      fixture.logged([&] { document = cached_wiki_export(fixture.sources, "wiki-export", 7, titles, fixture.settings); });
  ASSERT_TRUE(document.ok()) << document.failure().message;

  const std::vector<stand_ins::RecordedRequest> requests = fixture.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/wiki/Special:Export");
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
  }
  // Blanks become %20, while the underscore is sent as it is and still finds the page titled with
  // a blank.
  EXPECT_EQ(requests[1].body, "pages=API%20Last_Page&curonly=1");
  EXPECT_TRUE(requests[0].body.starts_with("pages=API%20First%20Page%0AName1%0AName2%0A")) << requests[0].body.substr(0, 80);
  // Name3999 ends the first batch; index 4000 is the title sent in the second one.
  EXPECT_TRUE(requests[0].body.ends_with("%0AName3999&curonly=1"));
  EXPECT_NE(log.find(SOURCES_INFO + "  Fetching wiki export 1/2 (4000 titles)...\n"), std::string::npos) << log;
  EXPECT_NE(log.find(SOURCES_INFO + "  Fetching wiki export 2/2 (1 titles)...\n"), std::string::npos) << log;

  // One header, the pages of both batches in order, one closing tag; stored as it was returned.
  const std::string& text = document.value();
  // Equal first and last positions mean that the header of the second reply was not copied in.
  EXPECT_EQ(text.find("<siteinfo>"), text.rfind("<siteinfo>"));
  EXPECT_LT(text.find("<title>API First Page</title>"), text.find("<title>API Last Page</title>"));
  EXPECT_TRUE(text.ends_with("</page>\n</mediawiki>\n"));
  // The closing tag and its line break take 13 characters, so the first closing tag found is also
  // the one at the very end.
  EXPECT_EQ(text.find("</mediawiki>"), text.size() - 13);
  // The key 7 is written as sixteen hexadecimal digits.
  EXPECT_EQ(read_file(fixture.cache() / "wiki-export-0000000000000007.xml"), text);
  const std::vector<WikiExportPage> pages = cut_wiki_export(text);
  ASSERT_EQ(pages.size(), 2u);
  // The raw document holds escaped characters, and cutting it into pages decodes them.
  EXPECT_EQ(pages[0].text, "first & <one>");
}

// The edge of the batch size: a full batch must not be followed by an empty one.
TEST(WikiExport, ExactlyOneBatchOf4000TitlesIsOneRequest) {
  WikiExportFixture fixture;
  stand_ins::route_wiki_export(fixture.server, {});
  const std::string log = fixture.logged([&] {
    EXPECT_TRUE(cached_wiki_export(fixture.sources, "wiki-export", 1, numbered_names(4000), fixture.settings).ok());
  });
  EXPECT_EQ(fixture.export_requests(), 1u);
  EXPECT_NE(log.find("  Fetching wiki export 1/1 (4000 titles)...\n"), std::string::npos) << log;
}

TEST(WikiExport, NoNamesSendNothingAndCacheTheBareClosingTagUnderTheStartKey) {
  WikiExportFixture fixture;
  const WikiPages wiki = fetch_wiki_pages(fixture.sources, {}, fixture.settings);
  EXPECT_EQ(fixture.export_requests(), 0u);
  EXPECT_TRUE(wiki.pages.empty() && wiki.redirects.empty() && wiki.titles.empty());
  // The result of an empty list is cached like any other, so the joined document has to end in its
  // closing tag even without a reply.
  EXPECT_EQ(read_file(fixture.cache() / "wiki-export-8d1ace904a398d17.xml"), "</mediawiki>\n");
  // The folders the cache needed were made private, and no partial file is left.
  for (const fs::path& folder : {fixture.cache().parent_path(), fixture.cache()}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
    // The mask drops the file type bits. 0700 leaves access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fixture.cache())) names.push_back(entry.path().filename().string());
  // The folder is listed in full, so a leftover partial file would appear here as a second name.
  EXPECT_EQ(names, std::vector<std::string>{"wiki-export-8d1ace904a398d17.xml"});
}

// The cached copy holds a page the server does not, so the result shows where it came from.
TEST(WikiExport, CacheFileIsUsedByItsAgeTheRefreshVariableAndItsCompleteness) {
  const StandInWikiPage cached_page = function_page("Cached", "from the cache");
  const StandInWikiPage served_page = function_page("Served", "from the server");
  const std::string cached_document = written_export({&cached_page});
  // `used` says whether the cached page should come back; the other fields set up the file and the
  // variable.
  struct Case {
    const char* what;
    std::chrono::seconds age;
    std::string content;
    std::optional<std::string> refresh;
    bool used;
  };
  // The limit is one day. The file is stamped shortly before the fetch, so its real age is a
  // little over 86400 seconds and must still pass, while 86401 must not. A negative age gives a
  // time in the future. The refresh variable counts by being set, even when empty.
  const Case cases[] = {
      {"a day old", std::chrono::seconds(86400), cached_document, std::nullopt, true},
      {"a second older", std::chrono::seconds(86401), cached_document, std::nullopt, false},
      {"dated in the future", std::chrono::seconds(-120), cached_document, std::nullopt, false},
      {"fresh with the refresh variable empty", std::chrono::seconds(10), cached_document, "", false},
      {"fresh with the refresh variable set", std::chrono::seconds(10), cached_document, "1", false},
      {"fresh but cut short", std::chrono::seconds(10), cached_document.substr(0, 200), std::nullopt, false},
      {"fresh but not UTF-8", std::chrono::seconds(10), "\xff" + cached_document, std::nullopt, false},
  };
  for (const Case& c : cases) {
    WikiExportFixture fixture;
    stand_ins::route_wiki_export(fixture.server, {served_page});
    fixture.refresh.set(c.refresh);
    const std::vector<std::string> names = {"Served", "Cached"};
    // The key comes from the plain names in their given order, not from the titles sent to the
    // server. A different order here could plant a file the fetch never looks for.
    const fs::path file = fixture.cache() / wiki_cache_file_name("wiki-export", wiki_cache_key(names));
    fs::create_directories(fixture.cache());
    // The temporary stream closes at the end of this statement. The time must be set after that,
    // because the write itself would renew it.
    std::ofstream(file, std::ios::binary) << c.content;
    fs::last_write_time(file, fs::file_time_type::clock::now() - c.age);

    WikiPages wiki;
    const std::string log = fixture.logged([&] { wiki = fetch_wiki_pages(fixture.sources, names, fixture.settings); });
    EXPECT_EQ(wiki.pages.contains("Cached"), c.used) << c.what;
    EXPECT_EQ(wiki.pages.contains("Served"), !c.used) << c.what;
    // A cache hit must not contact the server at all, and a rejected file costs exactly one
    // request.
    EXPECT_EQ(fixture.export_requests(), c.used ? 0u : 1u) << c.what;
    const std::string using_line = SOURCES_INFO + "  Using cached wiki export: " + file.string() +
                                   " (0.0 MB; set ORVANE_LS_REFRESH_WIKI to force refresh)\n";
    EXPECT_EQ(log.find(using_line) != std::string::npos, c.used) << c.what << "\n" << log;
    // The length singles out the case cut to 200 bytes. The other rejected files must not log this
    // warning.
    const bool cut = c.content.size() == 200;
    const std::string ignoring = SOURCES_WARN + "Ignoring cached " + file.string() +
                                 ": wiki export cut short after 200 bytes (no closing </mediawiki>)\n";
    EXPECT_EQ(log.find(ignoring) != std::string::npos, cut) << c.what << "\n" << log;
    if (!c.used) {
      // A rejected file is replaced by the new download under the same name.
      EXPECT_NE(read_file(file).find("<title>API Served</title>"), std::string::npos) << c.what;
    }
  }
}

TEST(WikiExport, SweepRemovesOnlyOtherExportsOfItsOwnPrefixAndNeverFollowsALink) {
  WikiExportFixture fixture;
  stand_ins::route_wiki_export(fixture.server, {});
  const fs::path cache = fixture.cache();
  // This makes a folder with a matching name inside another folder, to show that the sweep does
  // not descend.
  fs::create_directories(cache / "clones" / "wiki-export-0000000000000002.xml");
  const fs::path outside = fixture.dir.write("outside/wiki-export-0000000000000003.xml", "kept");
  // The first two names fit the prefix and the .xml ending and are removed. The others each miss
  // in one respect, such as the ending, the dash after the prefix or the prefix itself.
  for (const char* name : {"wiki-export-0000000000000001.xml", "wiki-export-old.xml", "wiki-export-1.xml.7.partial",
                           "wiki-export-1.txt", "wiki-exportX1.xml", "wiki-structures-0000000000000001.xml",
                           "other.xml"}) {
    std::ofstream(cache / name) << "x";
  }
  // The link's name matches, so the link is removed, but the file it points to must keep its
  // content.
  fs::create_symlink(outside, cache / "wiki-export-link.xml");
  fs::create_directory(cache / "wiki-export-folder.xml");
  std::ofstream(cache / "wiki-export-folder.xml" / "inside") << "x";
  fixture.refresh.set("");  // the sweep runs with a refresh too

  // Key 0x10 gives the name ending in 0010, which the sweep has to spare as the current file.
  ASSERT_TRUE(cached_wiki_export(fixture.sources, "wiki-export", 0x10, {"API A"}, fixture.settings).ok());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(cache)) left.push_back(entry.path().filename().string());
  // Directory order is not specified, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  // A non-empty folder of the name cannot be removed and is left; so is every other name.
  EXPECT_EQ(left, (std::vector<std::string>{"clones", "other.xml", "wiki-export-0000000000000010.xml",
                                            "wiki-export-1.txt", "wiki-export-1.xml.7.partial", "wiki-export-folder.xml",
                                            "wiki-exportX1.xml", "wiki-structures-0000000000000001.xml"}));
  EXPECT_EQ(read_file(outside), "kept");
  EXPECT_TRUE(fs::exists(cache / "clones" / "wiki-export-0000000000000002.xml"));
}

TEST(WikiExport, ACacheThatCannotBeMadeOrWrittenCostsOnlyTheCache) {
  WikiExportFixture fixture;
  stand_ins::route_wiki_export(fixture.server, {function_page("A", "text of A")});
  // A file where the folder should be.
  fixture.dir.write("blocked", "not a folder");
  // The cache path now runs through a plain file, so no folder can be created below it.
  fixture.local.set((fixture.dir.path() / "blocked").string());
  const fs::path blocked = fixture.dir.path() / "blocked" / "orvane-ls";
  WikiPages wiki;
  std::string log = fixture.logged([&] { wiki = fetch_wiki_pages(fixture.sources, {"A"}, fixture.settings); });
  // The pages come from the download itself and do not depend on a stored copy.
  EXPECT_EQ(wiki.pages.at("A"), "text of A");
  EXPECT_NE(log.find(SOURCES_WARN + "Could not create wiki cache dir " + blocked.string() + ": "), std::string::npos)
      << log;

  // A folder under the cache file's own name: the rename over it fails.
  fixture.local.set((fixture.dir.path() / "cache").string());
  const fs::path file = fixture.cache() / wiki_cache_file_name("wiki-export", wiki_cache_key({"A"}));
  // The inner folder keeps the target from being empty, so a file cannot be renamed over it.
  fs::create_directories(file / "inside");
  log = fixture.logged([&] { wiki = fetch_wiki_pages(fixture.sources, {"A"}, fixture.settings); });
  EXPECT_EQ(wiki.pages.at("A"), "text of A");
  EXPECT_NE(log.find(SOURCES_WARN + "Could not write wiki cache " + file.string() + ": "), std::string::npos) << log;
  for (const auto& entry : fs::directory_iterator(fixture.cache())) {
    // After the failed rename the temporary file has to be removed too.
    EXPECT_FALSE(entry.path().filename().string().ends_with(".partial")) << entry.path();
  }
}

TEST(WikiPages, NamesRedirectsAndTitlesFollowTheExport) {
  WikiExportFixture fixture;
  // Mixes both title forms, plain redirects, a loop, a redirect beside a real page, a missing
  // target and chains longer than the hop limit. The order here matters little, since replies
  // follow the order of the request.
  const std::vector<StandInWikiPage> pages = {
      {"API:Foo", "colon form", std::nullopt},
      {"API Foo", "blank form", std::nullopt},
      {"API Target Page", "target text", std::nullopt},
      {"API:Alias", "#REDIRECT", "API Target Page"},
      {"API Ping", "#REDIRECT", "API Pong"},
      {"API Pong", "#REDIRECT", "API Ping"},
      {"API Shadowed", "#REDIRECT", "API Foo"},
      {"API:Shadowed", "own text", std::nullopt},
      {"API Dangling", "#REDIRECT", "API Nowhere"},
      // A chain of seven hops: five further hops after the first end on R7, which has no page.
      {"API R0", "", "API R1"},
      {"API R1", "", "API R2"},
      {"API R2", "", "API R3"},
      {"API R3", "", "API R4"},
      {"API R4", "", "API R5"},
      {"API R5", "", "API R6"},
      {"API R6", "", "API R7"},
      {"API R7", "", "API Target Page"},
      // A chain whose cut-off end sorts before its start: T has its page by the time Z looks.
      {"API Z", "", "API Y"},
      {"API Y", "", "API X"},
      {"API X", "", "API W"},
      {"API W", "", "API V"},
      {"API V", "", "API U"},
      {"API U", "", "API T"},
      {"API T", "", "API Target Page"},
  };
  stand_ins::route_wiki_export(fixture.server, pages);
  std::vector<std::string> names = {"Foo", "Target_Page", "Alias", "Ping", "Pong", "Shadowed", "Dangling"};
  for (int i = 0; i < 8; ++i) names.push_back("R" + std::to_string(i));
  for (const char* name : {"Z", "Y", "X", "W", "V", "U", "T"}) names.emplace_back(name);
  const WikiPages wiki = fetch_wiki_pages(fixture.sources, names, fixture.settings);

  // "API:Foo" is asked for, so answered, after "API Foo": the later page of the name wins.
  EXPECT_EQ(wiki.pages.at("Foo"), "colon form");
  EXPECT_EQ(wiki.titles.at("Foo"), "API:Foo");
  EXPECT_EQ(wiki.pages.at("Alias"), "target text");
  // The title is that of the page the text came from, so links lead to the target and not to the
  // alias.
  EXPECT_EQ(wiki.titles.at("Alias"), "API_Target_Page");
  EXPECT_EQ(wiki.redirects.at("Alias"), "Target_Page");
  // The hop limit ends the loop. From Ping the first hop gives Pong, and five more give Ping,
  // Pong, Ping, Pong, Ping.
  EXPECT_EQ(wiki.redirects.at("Ping"), "Ping");
  EXPECT_EQ(wiki.redirects.at("Pong"), "Pong");
  EXPECT_FALSE(wiki.pages.contains("Ping") || wiki.pages.contains("Pong"));
  // API Shadowed redirects, but API:Shadowed has text of its own. The text wins and the redirect
  // is dropped.
  EXPECT_FALSE(wiki.redirects.contains("Shadowed"));
  EXPECT_EQ(wiki.pages.at("Shadowed"), "own text");
  // The target is recorded even though it has no page, so a name can have a redirect and no text.
  EXPECT_EQ(wiki.redirects.at("Dangling"), "Nowhere");
  EXPECT_FALSE(wiki.pages.contains("Dangling"));
  EXPECT_EQ(wiki.redirects.at("R7"), "Target_Page");
  // R2 just fits: the first hop gives R3, and five more pass R4 to R7 and reach Target_Page.
  EXPECT_EQ(wiki.redirects.at("R2"), "Target_Page");
  EXPECT_EQ(wiki.redirects.at("R1"), "R7");
  // R0 goes first to R1 and then five hops on to R6. R1 likewise stops at R7.
  EXPECT_EQ(wiki.redirects.at("R0"), "R6");
  // Redirects are visited in byte order: R0 and R1 end on names visited after them.
  EXPECT_FALSE(wiki.pages.contains("R0") || wiki.pages.contains("R1"));
  EXPECT_EQ(wiki.pages.at("R2"), "target text");
  // Z goes to Y first and then through X, W, V and U to T, where the limit stops it. T was visited
  // earlier in byte order and already holds the target's text, which Z then takes over.
  EXPECT_EQ(wiki.redirects.at("Z"), "T");
  EXPECT_EQ(wiki.pages.at("Z"), "target text");
  EXPECT_EQ(wiki.titles.at("Z"), "API_Target_Page");
  // The form asked for both forms of every name, in the order of the names.
  const std::string body = fixture.server.requests().at(0).body;
  // Titles are separated by an encoded line break, and the blank form of a name comes before its
  // colon form.
  EXPECT_TRUE(body.starts_with("pages=API%20Foo%0AAPI%3AFoo%0AAPI%20Target_Page%0AAPI%3ATarget_Page%0A")) << body;
}

TEST(WikiPages, PagesWithoutTitleTextOrTargetAreIgnored) {
  WikiExportFixture fixture;
  HttpReply reply;
  // Written by hand to include shapes the page builder does not give: no title, an empty text
  // element and a redirect without a target.
  reply.body =
      "<mediawiki><siteinfo/><page><ns>0</ns><revision><text>no title</text></revision></page>"
      "<page><title>API NoText</title><revision><text bytes=\"0\" /></revision></page>"
      "<page><title>API NoTarget</title><redirect /><revision><text>#REDIRECT</text></revision></page>"
      "<page><title>API Kept</title><revision><text>kept</text></revision></page></mediawiki>";
  fixture.server.route("/wiki/Special:Export", reply);
  const WikiPages wiki = fetch_wiki_pages(fixture.sources, {"Kept"}, fixture.settings);
  // The page without a title is kept under the empty name, though nobody asked for it. NoText
  // gives no entry, and NoTarget gives neither a page nor a redirect.
  EXPECT_EQ(wiki.pages, (TextMap{{"", "no title"}, {"Kept", "kept"}}));
  EXPECT_TRUE(wiki.redirects.empty());
}

TEST(WikiStructures, StructurePagesByNameWithoutRedirects) {
  {
    WikiExportFixture fixture;
    // Without names this returns before the cache is touched, unlike fetch_wiki_pages, which
    // stores an empty document.
    EXPECT_TRUE(fetch_wiki_structures(fixture.sources, {}, fixture.settings).empty());
    EXPECT_EQ(fixture.export_requests(), 0u);
    EXPECT_FALSE(fs::exists(fixture.cache()));

    stand_ins::route_wiki_export(fixture.server, {{"Structure ExampleInfo", "fields", std::nullopt},
                                                  {"Structure Other Info", "other", std::nullopt},
                                                  {"Structure Alias", "#REDIRECT", "Structure ExampleInfo"}});
    // The empty name is sent too, as the bare title "Structure " with its blank at the end.
    const std::vector<std::string> names = {"ExampleInfo", "Other_Info", "Alias", ""};
    const TextMap structures = fetch_wiki_structures(fixture.sources, names, fixture.settings);
    // Alias is missing because structure redirects are not followed. The blank in "Structure Other
    // Info" becomes an underscore, so the key matches the name that was asked for.
    EXPECT_EQ(structures, (TextMap{{"ExampleInfo", "fields"}, {"Other_Info", "other"}}));
    EXPECT_EQ(fixture.server.requests().at(0).body,
              "pages=Structure%20ExampleInfo%0AStructure%20Other_Info%0AStructure%20Alias%0AStructure%20&curonly=1");
    // Keyed by the titles, under a prefix of its own.
    const std::vector<std::string> titles = {"Structure ExampleInfo", "Structure Other_Info", "Structure Alias",
                                             "Structure "};
    EXPECT_TRUE(fs::exists(fixture.cache() / wiki_cache_file_name("wiki-structures", wiki_cache_key(titles))));
  }
  WikiExportFixture fixture;
  HttpReply bare;
  // The three titles test the prefix check: exactly the prefix gives an empty name, one shorter
  // than the prefix is skipped, and so is one with another prefix.
  bare.body =
      "<mediawiki><page><title>Structure </title><text>bare</text></page>"
      "<page><title>Structur</title><text>short</text></page>"
      "<page><title>API Thing</title><text>function</text></page></mediawiki>";
  fixture.server.route("/wiki/Special:Export", bare);
  EXPECT_EQ(fetch_wiki_structures(fixture.sources, {"X"}, fixture.settings), (TextMap{{"", "bare"}}));
}

TEST(WikiExport, AReplyCutShortFourTimesFailsTheExportAndStoresNothing) {
  WikiExportFixture fixture;
  HttpReply cut;
  // These 37 bytes have no closing tag. The server sends them with a success status, so the
  // missing tag alone makes the reply a failure.
  cut.body = "<mediawiki><page><title>API A</title>";
  fixture.server.route("/wiki/Special:Export", cut);
  WikiPages wiki;
  const std::string log = fixture.logged([&] { wiki = fetch_wiki_pages(fixture.sources, {"A"}, fixture.settings); });
  EXPECT_TRUE(wiki.pages.empty() && wiki.redirects.empty() && wiki.titles.empty());
  // Four tries in all, with a wait between each two and none after the last.
  EXPECT_EQ(fixture.export_requests(), 4u);
  EXPECT_EQ(fixture.waits, (std::vector<std::chrono::seconds>{std::chrono::seconds(5), std::chrono::seconds(15),
                                                               std::chrono::seconds(45)}));
  const std::string url = fixture.server.url("/wiki/Special:Export");
  EXPECT_NE(log.find(SOURCES_ERROR + "Wiki export failed: " + url +
                     ": wiki export cut short after 37 bytes (no closing </mediawiki>) (tried 4 times) — wiki pages "
                     "will be empty\n"),
            std::string::npos)
      << log;
  // The broken reply must not be stored, or a later run would find it in the cache.
  EXPECT_FALSE(fs::exists(fixture.cache() / wiki_cache_file_name("wiki-export", wiki_cache_key({"A"}))));

  // The same route serves the structure export, which fails in the same way but logs its own
  // message.
  TextMap structures;
  const std::string structure_log =
      fixture.logged([&] { structures = fetch_wiki_structures(fixture.sources, {"ExampleInfo"}, fixture.settings); });
  EXPECT_TRUE(structures.empty());
  EXPECT_NE(structure_log.find(SOURCES_ERROR + "Wiki structure export failed: " + url +
                               ": wiki export cut short after 37 bytes (no closing </mediawiki>) (tried 4 times) — "
                               "wiki structure pages will be empty\n"),
            std::string::npos)
      << structure_log;
}

TEST(WikiExport, ALaterBatchFailingEndsTheDownloadAndANotFoundIsNotRetried) {
  WikiExportFixture fixture;
  HttpReply ok;
  ok.body = "<mediawiki><page><title>API A</title><text>a</text></page></mediawiki>";
  HttpReply missing;
  missing.status = 404;
  // Replies are handed out in order. The second ok is there to show that nothing is asked for
  // after the 404.
  fixture.server.route("/wiki/Special:Export", std::vector<HttpReply>{ok, missing, ok});
  // 12001 titles would need four batches, three of 4000 and one of 1.
  std::vector<std::string> titles = numbered_names(12001);
  const platform::Result<std::string> document =
      cached_wiki_export(fixture.sources, "wiki-export", 3, titles, fixture.settings);
  ASSERT_FALSE(document.ok());
  // There is no "tried" note in the message, since a 404 ends the download at once.
  EXPECT_EQ(document.failure().message, fixture.server.url("/wiki/Special:Export") + ": http status: 404");
  EXPECT_EQ(fixture.export_requests(), 2u);
  EXPECT_TRUE(fixture.waits.empty());
  // The first batch did arrive, but a partial document is not cached.
  EXPECT_FALSE(fs::exists(fixture.cache() / wiki_cache_file_name("wiki-export", 3)));
}

TEST(StandInWikiExport, AnswersKnownPagesOnceInRequestOrderAndCanCutReplies) {
  WikiExportFixture fixture;
  // The last argument makes the server cut its first reply, so the fetch below needs one retry.
  stand_ins::route_wiki_export(fixture.server, stand_ins::stand_in_wiki_pages(), 1);
  // The underscore and blank forms name the same page, and one title is unknown. Four titles
  // therefore give two pages, in the order asked.
  const std::vector<std::string> titles = {"Structure ExampleInfo", "API_GetTime", "API Unknown", "API GetTime"};
  const platform::Result<std::string> reply =
      fetch_wiki_export_batch(fixture.server.url("/wiki/Special:Export"), titles, fixture.settings);
  ASSERT_TRUE(reply.ok()) << reply.failure().message;
  // A single wait of five seconds shows that the second try succeeded.
  EXPECT_EQ(fixture.waits, std::vector<std::chrono::seconds>{std::chrono::seconds(5)});
  const std::vector<WikiExportPage> pages = cut_wiki_export(reply.value());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].title, "Structure ExampleInfo");
  EXPECT_EQ(pages[1].title, "API GetTime");
  EXPECT_NE(pages[1].text->find("\"player\""), std::string::npos);
  // The raw reply still has the quotes escaped, while the cut page above shows them decoded.
  EXPECT_NE(reply.value().find("&quot;player&quot;"), std::string::npos);

  const platform::Result<std::string> refused =
      http_post_form_with_retry(fixture.server.url("/wiki/Special:Export"), {{"pages", "API GetTime"}}, fixture.settings);
  EXPECT_FALSE(refused.ok());
}

}  // namespace
}  // namespace orvane::stub_gen
