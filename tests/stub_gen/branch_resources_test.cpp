// The resource downloads against the loopback server: the flavor map, the classic-only
// lists, the widget methods and the failed downloads in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/resource_server.hpp"
#include "stub_gen/sources/branch_resources.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Runs fetch_branch_resources on tiny lists for four branches and checks the derived maps, lists
// and log. The text builders turn names into Lua tables, BranchFiles serves them and writes a stub
// folder, and fetch hands both to the code under test. The constructor fills the twelve routes
// first, so a test that needs a failure replaces a route before it calls fetch. In the expected
// masks live is 1, classic 2, classic_era 4 and forever 8.
std::string quoted_list(const std::vector<std::string>& names) {
  std::string text = "local GlobalAPI = {\n";
  for (const std::string& name : names) text += "\t\"" + name + "\",\n";
  return text + "}\n";
}

// Headers stand at one tab, sub-tables at two and names at three, the layout parse_widget_api
// reads. The inherits table comes before methods so that a parser which takes names from the wrong
// sub-table would report Region as a method.
std::string widget_api(const std::vector<std::pair<std::string, std::vector<std::string>>>& widgets) {
  std::string text = "WidgetAPI = {\n";
  for (const auto& [widget, methods] : widgets) {
    text += "\t" + widget + " = {\n\t\tinherits = {\n\t\t\t\"Region\",\n\t\t},\n\t\tmethods = {\n";
    for (const std::string& method : methods) text += "\t\t\t\"" + method + "\",\n";
    text += "\t\t},\n\t},\n";
  }
  return text + "}\n";
}

// Four branches whose lists hold one name of each kind the derivation tells apart.
struct BranchFiles {
  test_resources::ResourceServer resources;
  test::TempDir stubs;
  // DocumentedInClassic is missing from live's list, but being documented gives it live's bit: 4 +
  // 2 + 1 = 7. DocumentedNowhere is in no served list and must not appear in the results.
  NameSet documented = {"DocumentedInClassic", "DocumentedNowhere", "Everywhere"};
  // These class names match no served widget, so their methods are the only link. Live lists Click
  // for Button alone but Shared for both Frame and Slider. The expected result leaves out Button's
  // DocUnique and keeps DocOther.
  DocumentedWidgetMethods documented_widgets = {{"ScriptButton", {"Click", "DocUnique"}},
                                                {"Other", {"Shared", "DocOther"}}};
  // Tooltip keys join widget and method with a colon, while the flavor map uses a dot. This key
  // keeps Button's Tip out of the generated methods.
  NameSet tooltip_keys = {"Button:Tip"};

  BranchFiles() {
    resources.serve("live", "GlobalAPI.lua", quoted_list({"Everywhere", "RetailOnly", "C_Shared.Get"}));
    // The last four names are in this list alone, so they share mask 4. What sets them apart is
    // how, or whether, the stub folder defines them.
    resources.serve("classic_era", "GlobalAPI.lua",
                    quoted_list({"Everywhere", "ClassicPair", "DocumentedInClassic", "C_Shared.Get", "DefinedByFunction",
                                 "OnlyAssigned", "InClassicGlobals", "SpacedFunction"}));
    resources.serve("classic", "GlobalAPI.lua",
                    quoted_list({"Everywhere", "ClassicPair", "DocumentedInClassic", "C_Shared.Get"}));
    // Everywhere is now in the four lists, mask 15, and a universal name gets no flavor entry.
    // ForeverOnly gets 8.
    resources.serve("forever", "GlobalAPI.lua", quoted_list({"Everywhere", "ForeverOnly"}));
    resources.serve("live", "FrameXML.lua", quoted_list({"FrameEverywhere"}));
    resources.serve("classic_era", "FrameXML.lua", quoted_list({"FrameEverywhere", "FrameClassic"}));
    // RetailOnly is in live's GlobalAPI list and here, which gives 1 + 2 = 3. It is missing from
    // live's FrameXML list, so it also counts as a classic-only FrameXML function.
    resources.serve("classic", "FrameXML.lua", quoted_list({"FrameEverywhere", "RetailOnly"}));
    resources.serve("forever", "FrameXML.lua", quoted_list({"FrameEverywhere", "FrameForeverOnly"}));
    // Live is the baseline for widgets: Button's Click is listed here, so classic_era's Click is
    // no classic-only method.
    resources.serve("live", "WidgetAPI.lua",
                    widget_api({{"Button", {"Click"}}, {"Frame", {"Show", "Shared"}}, {"Slider", {"Shared"}}}));
    // Lock is new, Existing is in the stub folder, Tip is a tooltip key, and the two Doc names are
    // documented under other class names. OldWidget has no entry in live at all.
    resources.serve("classic_era", "WidgetAPI.lua",
                    widget_api({{"Button", {"Click", "Lock", "Existing", "Tip", "DocUnique", "DocOther"}},
                                {"OldWidget", {"Fade"}}}));
    // A repeated header keeps the first one's methods.
    resources.serve("classic", "WidgetAPI.lua", widget_api({{"Button", {"Lock"}}, {"Button", {"Second"}}}));
    resources.serve("forever", "WidgetAPI.lua", widget_api({{"Button", {"Lock"}}, {"OldWidget", {"Fade"}}}));
    // Holds a plain function, an assignment, a blank before the parenthesis, a widget method and
    // an indented function. The indented one is not picked up as a defined name.
    stubs.write("Core/Defs.lua",
                "function DefinedByFunction()\nend\nOnlyAssigned = 1\nfunction SpacedFunction (x)\nend\n"
                "function Button:Existing()\nend\n  function Indented()\nend\n");
    // Definitions in this file do not count as existing stubs: InClassicGlobals is still
    // generated, and Fade2 is not in the logged count of existing widget methods.
    stubs.write("Core/ClassicGlobals.lua", "function InClassicGlobals()\nend\nfunction Button:Fade2()\nend\n");
    // The nested Wiki.lua is passed over in the same way, so FrameClassic stays in the FrameXML
    // list.
    stubs.write("Core/deep/Wiki.lua", "function FrameClassic()\nend\n");
  }

  // Each call downloads again from the same server, so a test can call it twice or change routes
  // beforehand.
  BranchResources fetch() {
    return fetch_branch_resources(resources.sources, stubs.path(), documented, documented_widgets, tooltip_keys,
                                  resources.commits, resources.settings);
  }
};

// Turns the map into plain pairs in its own iteration order, so a comparison checks the order of
// the names as well as the masks, and a failure prints readable numbers.
std::vector<std::pair<std::string, int>> flavor_entries(const FlavorMap& map) {
  std::vector<std::pair<std::string, int>> entries;
  for (const auto& [name, flavors] : map) entries.emplace_back(name, flavors.bits());
  return entries;
}

TEST(BranchResources, DerivesTheFlavorMapAndTheClassicOnlyLists) {
  BranchFiles files;
  // The capture must be running before fetch, because the log lines checked below go to stderr,
  // and it has to be ended before another one may start.
  testing::internal::CaptureStderr();
  const BranchResources got = files.fetch();
  const std::string log = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(got.failed_sources.empty());
  // Button.Lock is in classic_era, classic and forever: 4 + 2 + 8 = 14. OldWidget.Fade is in
  // classic_era and forever: 4 + 8 = 12. Universal names and names found just in FrameXML lists,
  // such as FrameClassic, are absent.
  EXPECT_EQ(flavor_entries(got.flavor_map),
            (std::vector<std::pair<std::string, int>>{{"Button.DocOther", 4},
                                                      {"Button.Lock", 14},
                                                      {"Button.Second", 2},
                                                      {"C_Shared.Get", 7},
                                                      {"ClassicPair", 6},
                                                      {"DefinedByFunction", 4},
                                                      {"DocumentedInClassic", 7},
                                                      {"ForeverOnly", 8},
                                                      {"InClassicGlobals", 4},
                                                      {"OldWidget.Fade", 12},
                                                      {"OnlyAssigned", 4},
                                                      {"RetailOnly", 3},
                                                      {"SpacedFunction", 4}}));
  // Defined by a function line (a blank before the parenthesis too) leaves a name out;
  // an assignment or a line in ClassicGlobals.lua or Wiki.lua does not.
  EXPECT_EQ(got.apis_to_generate,
            (std::vector<std::string>{"ClassicPair", "ForeverOnly", "InClassicGlobals", "OnlyAssigned"}));
  // A FrameXML list gives no flavor candidate, but what live's lacks is classic-only.
  EXPECT_EQ(got.framexml_to_generate, (std::vector<std::string>{"FrameClassic", "FrameForeverOnly", "RetailOnly"}));
  // OnlyAssigned is here although it is also generated: this set takes assignments too, while the
  // generation list is cut down by function lines alone. Widget methods and the indented function
  // stay out.
  EXPECT_EQ(got.defined_names, (NameSet{"DefinedByFunction", "OnlyAssigned", "SpacedFunction"}));
  // Second comes from the repeated Button header in classic's file, so a later block adds to the
  // first instead of replacing it or being dropped.
  EXPECT_EQ(got.widget_methods_to_generate,
            (Pairs{{"Button", "DocOther"}, {"Button", "Lock"}, {"Button", "Second"}, {"OldWidget", "Fade"}}));
  // The union of live's GlobalAPI and FrameXML lists; the next set holds the GlobalAPI part alone,
  // without FrameEverywhere.
  EXPECT_EQ(got.retail_names, (NameSet{"C_Shared.Get", "Everywhere", "FrameEverywhere", "RetailOnly"}));
  EXPECT_EQ(got.retail_global_api, (NameSet{"C_Shared.Get", "Everywhere", "RetailOnly"}));
  EXPECT_TRUE(got.override_classes.empty());

  const std::string info = "[INFO  orvane_stub_gen::stub_gen::sources] ";
  // The flavor map is logged before the widget methods join it: 9 entries here, 13 in the finished
  // map. Of the 6 classic-only APIs, DefinedByFunction and SpacedFunction already have stubs,
  // which leaves 4.
  for (const char* line : {"Downloading BlizzardInterfaceResources (parallel)...",
                           "  Retail globals from BlizzardInterfaceResources: 4 names",
                           "  Flavor map: 9 non-universal entries", "  Found 6 classic-only APIs",
                           "  Found 3 classic-only FrameXML functions", "  4 APIs to generate, 3 FrameXML",
                           "Downloading WidgetAPI.lua for all branches (parallel)...",
                           "  Existing widget methods in stubs: 1", "  Classic-only widget methods needing stubs: 4"}) {
    // The prefix and the line end pin the whole line, so a count of 4 cannot match 40.
    EXPECT_NE(log.find(info + line + "\n"), std::string::npos) << line << "\n" << log;
  }
  // Twelve downloads, at the branches' commits.
  EXPECT_EQ(files.resources.server.requests().size(), 12u);
}

// The downloads run in parallel and may finish in a different order on each run. The results must
// not depend on that, since they decide what is generated and in which order.
TEST(BranchResources, ARepeatedRunGivesTheSameListsInTheSameOrder) {
  BranchFiles files;
  testing::internal::CaptureStderr();
  const BranchResources first = files.fetch();
  const BranchResources second = files.fetch();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(first.apis_to_generate, second.apis_to_generate);
  EXPECT_EQ(first.framexml_to_generate, second.framexml_to_generate);
  EXPECT_EQ(first.widget_methods_to_generate, second.widget_methods_to_generate);
  EXPECT_EQ(first.flavor_map, second.flavor_map);
  EXPECT_EQ(first.defined_names, second.defined_names);
}

TEST(BranchResources, EveryDownloadFailingGivesTwelveEntriesInJobThenBranchOrder) {
  // No route is served here, so every request gets a 404.
  test_resources::ResourceServer resources;
  test::TempDir stubs;
  testing::internal::CaptureStderr();
  const BranchResources got =
      fetch_branch_resources(resources.sources, stubs.path(), {}, {}, {}, resources.commits, resources.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  // The order is fixed by file and then by branch, whichever download fails first. Failures are
  // returned as data beside empty results, so the caller has to look at failed_sources before
  // using the rest.
  EXPECT_EQ(got.failed_sources,
            (std::vector<std::string>{"live/GlobalAPI.lua", "classic_era/GlobalAPI.lua", "classic/GlobalAPI.lua",
                                      "forever/GlobalAPI.lua", "live/FrameXML.lua", "classic_era/FrameXML.lua",
                                      "classic/FrameXML.lua", "forever/FrameXML.lua", "live/WidgetAPI.lua",
                                      "classic_era/WidgetAPI.lua", "classic/WidgetAPI.lua",
                                      "forever/WidgetAPI.lua"}));
  EXPECT_TRUE(got.flavor_map.empty());
  EXPECT_TRUE(got.apis_to_generate.empty());
  const std::string url = resources.server.url(resources.target("classic", "GlobalAPI.lua"));
  // The message ends with what the failure would spoil: flavor masks for the global lists, widget
  // methods for WidgetAPI.lua.
  EXPECT_NE(log.find("[ERROR orvane_stub_gen::stub_gen::sources] FAILED to fetch GlobalAPI.lua from classic: " + url +
                     ": http status: 404 — flavor masks would be wrong, the regen will abort\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("FAILED to fetch WidgetAPI.lua from forever: " +
                     resources.server.url(resources.target("forever", "WidgetAPI.lua")) +
                     ": http status: 404 — classic-only widget methods would be wrong, the regen will abort\n"),
            std::string::npos)
      << log;
  // A 404 is not retried.
  EXPECT_TRUE(resources.waits.empty());
}

TEST(BranchResources, AListWithoutNamesCountsAsFailedAndAnEmptyLiveWidgetMapSkipsTheWidgets) {
  BranchFiles files;
  // Serving a path again replaces the constructor's reply. This body arrives with a good status
  // but holds no quoted name, and that alone makes it a failure.
  files.resources.serve("forever", "FrameXML.lua", "local FrameXML = {}\n");
  files.resources.serve("live", "WidgetAPI.lua", "gone", 404);
  testing::internal::CaptureStderr();
  const BranchResources got = files.fetch();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got.failed_sources, (std::vector<std::string>{"forever/FrameXML.lua", "live/WidgetAPI.lua"}));
  EXPECT_TRUE(got.widget_methods_to_generate.empty());
  // With live's widget map empty, even Button's Click would look classic-only. The widget step is
  // therefore skipped as a whole and adds no flavor entries, although the other three branches did
  // answer.
  for (const auto& [name, flavors] : got.flavor_map) {
    EXPECT_EQ(name.find("Button."), std::string::npos) << name;
    EXPECT_EQ(name.find("OldWidget."), std::string::npos) << name;
  }
  EXPECT_NE(log.find("  Classic-only widget methods needing stubs: 0\n"), std::string::npos) << log;
  // The empty list simply contributes nothing.
  EXPECT_EQ(got.framexml_to_generate, (std::vector<std::string>{"FrameClassic", "RetailOnly"}));
}

// A page in place of the list would give its quoted attribute values as names.
TEST(BranchResources, AnHtmlPageInPlaceOfAListCountsAsFailed) {
  BranchFiles files;
  // The page starts after a line end and blanks, and the next one has an upper-case tag without a
  // doctype; both must be recognized.
  files.resources.serve("classic", "GlobalAPI.lua",
                        "\n  <!DOCTYPE html>\n<html lang=\"en\"><body class=\"GetClassicPairInfo\"></body></html>\n");
  files.resources.serve("forever", "WidgetAPI.lua", "<HTML><p id=\"x\">busy</p></HTML>");
  testing::internal::CaptureStderr();
  const BranchResources got = files.fetch();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got.failed_sources, (std::vector<std::string>{"classic/GlobalAPI.lua", "forever/WidgetAPI.lua"}));
  // The word en is the quoted lang value, which a reader of quoted names would have taken as an
  // API.
  EXPECT_FALSE(got.flavor_map.contains("en"));
  const std::string url = files.resources.server.url(files.resources.target("classic", "GlobalAPI.lua"));
  EXPECT_NE(log.find("FAILED to fetch GlobalAPI.lua from classic: " + url +
                     ": an HTML page, not a resource file — flavor masks would be wrong, the regen will abort\n"),
            std::string::npos)
      << log;
}

TEST(BranchResources, ATransientFailureIsRetriedOnItsOwnThread) {
  BranchFiles files;
  stand_ins::HttpReply busy;
  busy.status = 503;
  stand_ins::HttpReply fine;
  fine.body = quoted_list({"Everywhere", "ForeverOnly"});
  std::vector<stand_ins::HttpReply> replies;
  replies.push_back(busy);
  replies.push_back(fine);
  // The replies are handed out in order, first the 503 and then the list, so the second attempt
  // succeeds.
  files.resources.server.route(files.resources.target("forever", "GlobalAPI.lua"), std::move(replies));
  testing::internal::CaptureStderr();
  const BranchResources got = files.fetch();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(got.failed_sources.empty());
  EXPECT_EQ(got.flavor_map.at("ForeverOnly").bits(), 8);
  // One wait of five seconds shows exactly one retry. The eleven other downloads add no waits.
  EXPECT_EQ(files.resources.waits, (std::vector<std::chrono::seconds>{std::chrono::seconds(5)}));
}

TEST(WidgetApi, ReadsTabIndentedHeadersAndMethodListsOnly) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<std::string, NameSet>> expected;
  };
  // The rows pin the layout rules: a wrong tab depth, a missing blank round the equals sign or a
  // hyphen in the name loses the entry. An unclosed quote still gives Open, because the name runs
  // to the line end, but an empty pair of quotes gives nothing. In the last row B's header closes
  // A's list, and Lost belongs to no one as B has not opened a methods table.
  const Case cases[] = {
      {"one widget", "WidgetAPI = {\n\tButton = {\n\t\tmethods = {\n\t\t\t\"Lock\",\n\t\t\t\"Click\",\n\t\t},\n\t},\n}",
       {{"Button", {"Click", "Lock"}}}},
      {"carriage returns", "\tButton = {\r\n\t\tmethods = {\r\n\t\t\t\"Lock\",\r\n", {{"Button", {"Lock"}}}},
      {"four tabs", "\t\t\t\tButton = {\n\t\tmethods = {\n\t\t\t\"Lock\",\n", {}},
      {"method at two tabs", "\tButton = {\n\t\tmethods = {\n\t\t\"Lock\",\n", {{"Button", {}}}},
      {"before any header", "\t\tmethods = {\n\t\t\t\"Lock\",\n\tButton = {\n", {{"Button", {}}}},
      {"other sub-table", "\tButton = {\n\t\tinherits = {\n\t\t\t\"Region\",\n", {{"Button", {}}}},
      {"header word not a name", "\tBad-Name = {\n\t\tmethods = {\n\t\t\t\"Lock\",\n", {}},
      {"header without blanks round =", "\tButton={\n\t\tmethods = {\n\t\t\t\"Lock\",\n", {}},
      {"unicode letters", "\tKnöpf = {\n\t\tmethods = {\n\t\t\t\"Drück\",\n", {{"Knöpf", {"Drück"}}}},
      {"name up to the line end", "\tButton = {\n\t\tmethods = {\n\t\t\t\"Open\n\t\t\t\"\",\n", {{"Button", {"Open"}}}},
      {"a new header ends the list", "\tA = {\n\t\tmethods = {\n\tB = {\n\t\t\t\"Lost\",\n", {{"A", {}}, {"B", {}}}},
  };
  for (const Case& c : cases) {
    const WidgetMethodMap got = parse_widget_api(c.text);
    // Copying into a vector makes the comparison cover the order of the widgets too. A widget
    // without methods must still be listed, with an empty set.
    const std::vector<std::pair<std::string, NameSet>> listed(got.begin(), got.end());
    EXPECT_EQ(listed, c.expected) << c.name;
  }
}

TEST(ResourceFileUrl, FillsTheCommitAndFileAndRefusesAnUnknownBranch) {
  test_resources::ResourceServer resources;
  resources.serve("classic", "Some_File.lua", "body");
  // Despite its name the function returns the downloaded text, not a URL.
  const platform::Result<std::string> text =
      resource_file_url(resources.sources, resources.commits, "classic", "Some_File.lua", resources.settings);
  ASSERT_TRUE(text.ok()) << text.failure().message;
  EXPECT_EQ(text.value(), "body");
  // An unknown branch ends the process with code 101 instead of returning a failure, so the call
  // runs in a child process under EXPECT_EXIT.
  EXPECT_EXIT(resource_file_url(resources.sources, resources.commits, "mars", "GlobalAPI.lua", resources.settings),
              testing::ExitedWithCode(101), "Error: mars is not one of RESOURCE_BRANCHES");
}

}  // namespace
}  // namespace orvane::stub_gen
