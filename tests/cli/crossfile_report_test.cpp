// The cross-file report over hand-built path tables: locations, path counts, the classification
// reasons and counts, folding under ancestors, the orders, and the report's lines and words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/crossfile/classification.hpp"
#include "cli/crossfile/crossfile_report.hpp"
#include "cli/crossfile/folding.hpp"
#include "cli/crossfile/path_table.hpp"
#include "cli/crossfile/report_helpers.hpp"

namespace orvane::cli::crossfile {
namespace {

namespace fs = std::filesystem;

// Root, name and segments are set here and the other fields keep their defaults, so two calls with
// the same arguments give equal paths. The gathering tests depend on this when they look up map
// entries with a freshly built path.
AccessPath global_path(std::string name, std::vector<std::string> segments = {}) {
  AccessPath path;
  path.root = AccessRoot::Global;
  path.name = std::move(name);
  path.segments = std::move(segments);
  return path;
}

// Type text to the files of its sites, one site per entry, line = position.
PathTypes types_of(std::initializer_list<std::pair<std::string, std::vector<std::uint64_t>>> entries) {
  PathTypes types;
  for (const auto& [text, files] : entries) {
    auto& sites = types[text];
    // The fields are file, line, column and write flag. The line is taken from the size before the
    // push, so the first site gets 1, and a text listed twice would continue its numbering.
    for (std::uint64_t file : files) sites.push_back({file, sites.size() + 1, 1, 0});
  }
  return types;
}

// Covers the limit, paths relative to the scanned folder and the spelling of names that are not
// UTF-8.
TEST(CrossfileReportHelpers, AccessLocations) {
  const std::vector<fs::path> files{"/w/src/sub/a.lua", "/w/src2/a.lua", "/elsewhere/b.lua"};
  // Each entry is file index, line, column, write flag. The first two differ only in the flag and
  // are still listed separately, in the order given.
  const std::vector<AccessLocation> at{{0, 12, 5, 0}, {0, 12, 5, 1}, {1, 1, 1, 0}, {2, 3, 4, 1}, {0, 9, 9, 0}};
  // /w/src2 begins with the same characters as /w/src but is another folder, so its file keeps its
  // full path. A plain text prefix check would wrongly shorten it.
  EXPECT_EQ(format_access_locations(at, 3, files, "/w/src"),
            (std::vector<std::string>{"sub/a.lua:12:5", "sub/a.lua:12:5 (write)", "/w/src2/a.lua:1:1"}));
  // A limit above the number of entries is allowed and lists them all; index 3 is the fourth
  // entry, whose file lies outside the folder.
  EXPECT_EQ(format_access_locations(at, 10, files, "/w/src")[3], "/elsewhere/b.lua:3:4 (write)");
  EXPECT_TRUE(format_access_locations(at, 0, files, "/w/src").empty());
  // The byte FF can't occur in UTF-8, so the shown name has U+FFFD (EF BF BD) in its place and the
  // report stays valid text.
  const std::vector<fs::path> odd{fs::path("/w/src/") / std::string("bad\xFF.lua")};
  EXPECT_EQ(format_access_locations(std::vector<AccessLocation>{{0, 1, 2, 0}}, 1, odd, "/w/src"),
            (std::vector<std::string>{"bad\xEF\xBF\xBD.lua:1:2"}));
}

TEST(CrossfileReportHelpers, PathAndSubpathCounts) {
  std::vector<PathDisagreement> records(12);
  // Each count equals the record's index, so the number in an output entry tells which record it
  // came from.
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].path = global_path("Foo", {"bar"});
    records[i].count = i;
  }
  records[1].path = global_path("Foo", {"bar", "baz"});
  records[2].path = global_path("Foo", {"bar", "[]"});
  records[3].path = global_path("Other", {"x"});
  // These pointers refer into the records vector, which must not grow from here on.
  std::vector<const PathDisagreement*> refs;
  for (const auto& r : records) refs.push_back(&r);

  const auto counts = format_path_counts(refs, 8);
  ASSERT_EQ(counts.size(), 8u);
  // The literal is split before the digit because a hex escape takes in every hex digit after it:
  // "\x970" would be read as one oversized character.
  EXPECT_EQ(counts[0], "Foo.bar \xC3\x97" "0");
  EXPECT_EQ(counts[1], "Foo.bar.baz \xC3\x97" "1");

  // The prefix is cut from paths that start with it. Foo.bar itself leaves nothing, so its entry
  // starts with the space before the count, while Other.x doesn't match and stays whole.
  const auto sub = format_subpath_counts(refs, 5, "Foo.bar");
  EXPECT_EQ(sub, (std::vector<std::string>{" \xC3\x97" "0", ".baz \xC3\x97" "1", "[] \xC3\x97" "2",
                                           "Other.x \xC3\x97" "3", " \xC3\x97" "4"}));
  // The cut is on bytes, not on segments.
  EXPECT_EQ(format_subpath_counts(refs, 1, "Foo.b")[0], "ar \xC3\x97" "0");
}

TEST(CrossfileAccessPaths, FormatAndOrder) {
  AccessPath ns;
  ns.root = AccessRoot::Namespace;
  ns.segments = {"[]", "name"};
  // A "[]" segment is attached directly; a named one gets a dot in front.
  EXPECT_EQ(format_access_path(ns), "<ns>[].name");
  ns.namespace_root = fs::path("/addons/MyAddon");
  EXPECT_EQ(format_access_path(ns), "<ns:MyAddon>[].name");
  // With a trailing slash, std::filesystem reports an empty file name, so the folder name has to
  // be found another way to give the same text.
  ns.namespace_root = fs::path("/addons/MyAddon/");
  EXPECT_EQ(format_access_path(ns), "<ns:MyAddon>[].name");
  // The file system root has no folder name, so the path is written as if no namespace root were
  // set.
  ns.namespace_root = fs::path("/");
  EXPECT_EQ(format_access_path(ns), "<ns>[].name");
  EXPECT_EQ(format_access_path(global_path("MyAddon", {"db", "profile"})), "MyAddon.db.profile");

  AccessPath ns_plain;
  ns_plain.root = AccessRoot::Namespace;
  AccessPath ns_rooted = ns_plain;
  ns_rooted.namespace_root = fs::path("/a");
  AccessPath local;
  local.root = AccessRoot::Local;
  local.name = "Z";
  // Absent namespace root first, then root kind, then name, then segments (parents first).
  const std::vector<AccessPath> sorted{ns_plain, local, global_path("A"), global_path("A", {"b"}),
                                       global_path("A", {"b", "c"}), global_path("AB"), ns_rooted};
  // Checking neighbours is enough, as the order is transitive. The local Z before the global A
  // shows that root kind outranks name, and A.b.c before AB that the whole name is compared before
  // segments.
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) EXPECT_LT(sorted[i], sorted[i + 1]) << i;
}

// The expected number is a count of sites. For number 1, string 1 and boolean 2 it is 2, the sites
// outside the most used text. Where one file types a parameter it is also 2, the sites of fun(a,
// b), although that is the more used text.
TEST(CrossfileClassification, Reasons) {
  struct Case {
    const char* what;
    PathTypes types;
    // An empty value means no disagreement: texts such as any and nil may differ among themselves
    // without being reported.
    std::optional<Classified> expected;
  };
  using R = DisagreementReason;
  const Case cases[] = {
      {"only untyped texts", types_of({{"any", {0}}, {"nil", {1}}, {"<none>", {2}}}), std::nullopt},
      {"any against string", types_of({{"any", {0, 0}}, {"string", {1, 1, 1}}}), Classified{R::Untyped, 2}},
      {"number and number?", types_of({{"number", {0, 0, 0}}, {"number?", {1}}}), Classified{R::Optional, 1}},
      {"with nil in a union", types_of({{"string | nil", {0}}, {"string", {1, 1}}}), Classified{R::Optional, 1}},
      {"different types", types_of({{"number", {0}}, {"string", {1}}, {"boolean", {2, 2}}}),
       Classified{R::TypedDifferently, 2}},
      {"one file types a parameter", types_of({{"fun(a: number, b)", {0}}, {"fun(a, b)", {1, 1}}}),
       Classified{R::ParamsTyped, 2}},
      {"only self typed", types_of({{"fun(self: Foo, x)", {0}}, {"fun(self, x)", {1}}}),
       Classified{R::SelfTyped, 1}},
      {"self and another parameter", types_of({{"fun(self: Foo, x: number)", {0}}, {"fun(self, x)", {1}}}),
       Classified{R::ParamsTyped, 1}},
      {"returns differ", types_of({{"fun(a: number): string", {0}}, {"fun(a)", {1}}}),
       Classified{R::TypedDifferently, 1}},
      {"parameter names differ", types_of({{"fun(a: number)", {0}}, {"fun(b)", {1}}}),
       Classified{R::TypedDifferently, 1}},
      {"parameter types differ", types_of({{"fun(a: number)", {0}}, {"fun(a: string)", {1}}}),
       Classified{R::TypedDifferently, 1}},
      // Each text types a different parameter: neither covers the other.
      {"typed on both sides", types_of({{"fun(a: number, b)", {0}}, {"fun(a, b: string)", {1}}}),
       Classified{R::TypedDifferently, 1}},
      {"one text is no function", types_of({{"fun(a: number)", {0}}, {"Handler", {1}}}),
       Classified{R::TypedDifferently, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_path_types(c.types), c.expected) << c.what;
}

TEST(CrossfileGathering, DropsRenamesAndCounts) {
  auto record = [](AccessPath path, std::string type, std::uint64_t file, bool write) {
    return AccessRecord{std::move(path), std::move(type), file, 1, 1, write};
  };
  // A record without a path can't enter the path table; its receiver kind is what gets counted
  // instead.
  AccessPath unnamed;
  unnamed.root = AccessRoot::NoPath;
  unnamed.receiver = ReceiverKind::BuiltIn;
  std::vector<AccessRecord> records{
      record(global_path("T", {"x"}), "table", 0, true),       // dropped
      record(global_path("T", {"x"}), "number", 1, false),
      record(global_path("T", {"Frame"}), "Frame", 0, false),  // reads as a table shape
      record(global_path("T", {"Frame"}), "{\xE2\x80\xA6}", 1, false),
      record(global_path("T", {"[]"}), "[]", 0, false),        // never renamed
      record(global_path("Frame"), "Frame", 0, false),
      record(unnamed, "any", 0, false),
      record(unnamed, "any", 1, false),
  };
  GatheredAccesses gathered = gather_accesses(std::move(records));
  // Both pathless records have the same receiver kind, so they add up to one entry of 2.
  EXPECT_EQ(gathered.receivers, (std::map<ReceiverKind, std::uint64_t>{{ReceiverKind::BuiltIn, 2}}));
  // One text is left for T.x, number from file 1. The dropped table write also removes file 0 as a
  // user of the path.
  EXPECT_EQ(gathered.paths.at(global_path("T", {"x"})).size(), 1u);
  EXPECT_EQ(gathered.paths.at(global_path("T", {"Frame"})).begin()->first, "{\xE2\x80\xA6}");
  // The renamed text of file 0 joins the identical text of file 1, giving one text with two sites.
  // Without the rename the two files would seem to disagree.
  EXPECT_EQ(gathered.paths.at(global_path("T", {"Frame"})).begin()->second.size(), 2u);
  EXPECT_TRUE(gathered.paths.at(global_path("T", {"[]"})).contains("[]"));
  EXPECT_TRUE(gathered.paths.at(global_path("Frame")).contains("{\xE2\x80\xA6}"));

  FolderCounters counters;
  // The path table is moved into the call, so the lookups in it have to come first.
  DisagreementMap found = shared_disagreements(std::move(gathered.paths), counters);
  // Only T.Frame is used by two files, and its two files agree.
  EXPECT_EQ(counters.shared_paths, 1u);
  EXPECT_EQ(counters.shared_accesses, 2u);
  EXPECT_EQ(counters.disagreements, 0u);
  EXPECT_TRUE(found.empty());
}

// Being shared depends on distinct files, not on distinct texts: OneFile has two texts but both
// come from file 0, so it is neither counted nor reported.
TEST(CrossfileGathering, SharedPathsNeedTwoFiles) {
  PathTable table;
  table[global_path("OneFile")] = types_of({{"number", {0}}, {"string", {0}}});
  table[global_path("TwoAgree")] = types_of({{"number", {0, 1}}, {"string", {2}}});
  table[global_path("Same")] = types_of({{"number", {0, 1, 2}}});
  FolderCounters counters;
  DisagreementMap found = shared_disagreements(std::move(table), counters);
  EXPECT_EQ(counters.shared_paths, 2u);
  // Three sites of TwoAgree and three of Same. Agreeing paths count as shared too, and only the
  // disagreement list leaves them out.
  EXPECT_EQ(counters.shared_accesses, 6u);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->first, global_path("TwoAgree"));
  // Of the three sites two say number, which leaves the one string site.
  EXPECT_EQ(found.begin()->second.count, 1u);
}

// Reason and count are stored as given, not worked out from the two fixed types, so the folding
// and ordering tests can combine them freely.
PathDisagreement disagreement(AccessPath path, DisagreementReason reason, std::uint64_t count) {
  return PathDisagreement{std::move(path), types_of({{"number", {0}}, {"string", {1}}}), reason, count, {}};
}

// Six disagreements go in and four remain at the top. A missing level such as A.x, or one that
// can't take children such as A.b, doesn't stop the search for an ancestor further up.
TEST(CrossfileFolding, ChildrenGoUnderTheNearestDisagreeingAncestor) {
  using R = DisagreementReason;
  DisagreementMap map;
  auto add = [&](AccessPath path, R reason, std::uint64_t count) {
    // The path is used for both the key and the value, so it is copied; moving it in one argument
    // could leave the other empty, as their evaluation order is not fixed.
    map.emplace(path, disagreement(path, reason, count));
  };
  add(global_path("A"), R::Untyped, 1);
  add(global_path("A", {"b"}), R::Optional, 1);                // reason 2: passed over
  add(global_path("A", {"b", "c"}), R::TypedDifferently, 4);  // goes under A
  add(global_path("A", {"x", "y"}), R::Untyped, 7);            // A.x is no disagreement
  add(global_path("A", {"p"}), R::ParamsTyped, 2);            // never folded
  add(global_path("B", {"c"}), R::TypedDifferently, 1);       // no ancestor: stays
  std::vector<PathDisagreement> top = fold_disagreements(std::move(map));
  order_disagreements(top);
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0].path, global_path("A"));
  // The score adds the children's counts to the record's own: 1 + 7 + 4 = 12.
  EXPECT_EQ(disagreement_score(top[0]), 12u);
  ASSERT_EQ(top[0].children.size(), 2u);
  EXPECT_EQ(top[0].children[0].path, global_path("A", {"x", "y"}));  // larger count first
  EXPECT_EQ(top[0].children[1].path, global_path("A", {"b", "c"}));
  // B.c precedes A.b although both count 1, and A.p comes last with 2: the reason is compared
  // before the score.
  EXPECT_EQ(top[1].path, global_path("B", {"c"}));
  EXPECT_EQ(top[2].path, global_path("A", {"b"}));
  EXPECT_EQ(top[3].path, global_path("A", {"p"}));
}

// Untyped and TypedDifferently share one rank. C with 5 leads A and B, which tie at 3 and fall
// back to path order although their reasons differ. Y and Z have the highest counts, 9, but later
// reasons.
TEST(CrossfileFolding, TopLevelAndTypeLineOrders) {
  using R = DisagreementReason;
  std::vector<PathDisagreement> top{disagreement(global_path("Z"), R::SelfTyped, 9),
                                    disagreement(global_path("Y"), R::Optional, 9),
                                    disagreement(global_path("B"), R::TypedDifferently, 3),
                                    disagreement(global_path("A"), R::Untyped, 3),
                                    disagreement(global_path("C"), R::TypedDifferently, 5)};
  order_disagreements(top);
  std::vector<std::string> names;
  for (const auto& d : top) names.push_back(d.path.name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B", "Y", "Z"}));

  // Typed texts come first, by number of sites and then by text: c with 2, then a and b with 1
  // each. The untyped any follows them despite its 4 sites, ahead of nil with 1.
  const PathTypes types = types_of({{"any", {0, 0, 0, 0}}, {"b", {1}}, {"a", {1}}, {"c", {2, 2}}, {"nil", {3}}});
  std::vector<std::string> lines;
  for (const auto* line : ordered_type_lines(types)) lines.push_back(line->first);
  EXPECT_EQ(lines, (std::vector<std::string>{"c", "a", "b", "any", "nil"}));
}

TEST(CrossfileReportText, WordsCountsAndLimits) {
  using R = DisagreementReason;
  std::vector<fs::path> files;
  for (int i = 0; i < 6; ++i) files.push_back(fs::path("/w") / ("f" + std::to_string(i) + ".lua"));

  // A folder with nothing in it still gets its summary line, and zero takes the plural words.
  FolderReport empty{"/w", {}, {}, {}, {}};
  EXPECT_EQ(folder_report_text(empty),
            "/w: 0 global and field accesses in 0 files; 0 of them on 0 paths used by more than one file, 0 of "
            "which disagree\n");

  // All counters are 1 to bring out the singular words. The summary says "in 1 file" although six
  // files are passed: that number comes from the counters, and the list only serves to name
  // locations.
  FolderReport report{"/w", files, {1, 1, 1, 1, 1}, {{ReceiverKind::Untyped, 2}, {ReceiverKind::Unnamed, 1}}, {}};
  // One more than the eight a function line names. The line still gives the full number, 9, and
  // ends in an ellipsis after F7.
  for (int i = 0; i < 9; ++i) report.top_level.push_back(disagreement(global_path("F" + std::to_string(i)), R::ParamsTyped, 1));
  report.top_level.push_back(disagreement(global_path("S"), R::SelfTyped, 2));
  // Five files for number, of which three locations are written out and the rest become "+2
  // files".
  PathDisagreement block{global_path("G"), types_of({{"number", {0, 1, 2, 3, 4}}, {"any", {5}}}), R::Untyped, 1, {}};
  // Six children against a limit of five: the line says 6, names .c0 to .c4 relative to G, and
  // ends in an ellipsis.
  for (int i = 0; i < 6; ++i) block.children.push_back(disagreement(global_path("G", {"c" + std::to_string(i)}), R::Untyped, 1));
  report.top_level.push_back(std::move(block));
  PathDisagreement four{global_path("H"), types_of({{"string", {0, 1, 2, 3}}, {"string?", {4}}}), R::Optional, 1, {}};
  report.top_level.push_back(std::move(four));

  // Kept as a separate string so that the digit joined after it can't become part of the hex
  // escape.
  const std::string x = "\xC3\x97";
  EXPECT_EQ(folder_report_text(report),
            "/w: 1 global or field access in 1 file; 1 of them on 1 path used by more than one file, 1 of which "
            "disagrees\n"
            "  3 have no path, their receiver being untyped 2, unnamed 1\n"
            "  9 functions with parameters typed in some files: F0 " + x + "1, F1 " + x + "1, F2 " + x + "1, F3 " +
                x + "1, F4 " + x + "1, F5 " + x + "1, F6 " + x + "1, F7 " + x + "1, \xE2\x80\xA6\n"
            "  1 function with self typed in some files: S " + x + "2\n"
            "\n"
            "G  [untyped in some files]\n"
            "    number  " + x + "5 in 5 files: f0.lua:1:1, f1.lua:2:1, f2.lua:3:1, +2 files\n"
            "    any  " + x + "1 in 1 file: f5.lua:1:1\n"
            "    and 6 paths under it: .c0 " + x + "1, .c1 " + x + "1, .c2 " + x + "1, .c3 " + x + "1, .c4 " + x +
                "1, \xE2\x80\xA6\n"
            "\n"
            "H  [optional in some files]\n"
            "    string  " + x + "4 in 4 files: f0.lua:1:1, f1.lua:2:1, f2.lua:3:1, +1 files\n"
            "    string?  " + x + "1 in 1 file: f4.lua:1:1\n");
}

// A record without a path shows its receiver kind in brackets where the path would stand, and only
// writes are marked.
TEST(CrossfileReportText, AccessListing) {
  const std::vector<fs::path> files{"/w/a.lua"};
  AccessPath none;
  none.root = AccessRoot::NoPath;
  none.receiver = ReceiverKind::FileLocal;
  const std::vector<AccessRecord> records{{global_path("A", {"b"}), "number", 0, 2, 7, true},
                                          {none, "any", 0, 3, 1, false}};
  EXPECT_EQ(access_listing(records, files, "/w"),
            "a.lua:2:7 (write) A.b \xE2\x86\x92 number\na.lua:3:1 (file-local) \xE2\x86\x92 any\n\n");
  // The closing blank line is written even with no records, so it always separates the listing
  // from the summary that follows.
  EXPECT_EQ(access_listing({}, files, "/w"), "\n");
}

}  // namespace
}  // namespace orvane::cli::crossfile
