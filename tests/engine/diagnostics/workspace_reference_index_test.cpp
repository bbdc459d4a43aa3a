// The workspace reference index: counts kept equal to the stored records under random
// updates and removals, unchanged records that change nothing, and the reference test.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/diagnostics/workspace_reference_index.hpp"

namespace orvane::engine::diagnostics {
namespace {

using Counts = std::map<std::string, std::uint32_t>;

// The counts recomputed from the stored records.
void expect_counts_match_records(const WorkspaceReferenceIndex& index) {
  // Recounts from the stored records, where a file adds one for each name it holds, however often
  // its code uses it. Comparing whole maps also catches a name left behind with a count of zero.
  // Root names are not counted.
  Counts globals;
  Counts functions;
  for (const auto& [path, record] : index.files) {
    for (const std::string_view name : record.global_names) ++globals[std::string(name)];
    for (const std::string_view name : record.function_names) ++functions[std::string(name)];
  }
  EXPECT_EQ(Counts(index.global_name_counts.begin(), index.global_name_counts.end()), globals);
  EXPECT_EQ(Counts(index.function_name_counts.begin(), index.function_name_counts.end()), functions);
}

// Draws each name with a fixed chance from a pool of only six, so records of different files often
// share names and counts rise above one. Equal records can come up too, which exercises the
// unchanged case.
FunctionReferences random_record(std::mt19937& rng) {
  const std::vector<std::string> names = {"A", "B", "C", "D", "M.f", "M:g"};
  FunctionReferences record;
  for (const std::string& name : names) {
    if (rng() % 3 == 0) record.global_names.insert(name);
    if (rng() % 3 == 0) record.function_names.insert(name);
    if (rng() % 4 == 0) record.root_names.insert(name);
  }
  record.is_meta_file = rng() % 5 == 0;
  return record;
}

TEST(WorkspaceReferenceIndex, RandomUpdatesAndRemovalsKeepTheCounts) {
  // The fixed seed gives the same sequence on every run, so a failing step can be reproduced.
  std::mt19937 rng(20261215);
  // Spellings of one path differ in separators and "." components.
  const std::vector<std::vector<std::string>> paths = {
      {"a.lua", "./a.lua"}, {"dir/b.lua", "dir\\b.lua", "dir//b.lua"}, {"c.lua"}, {"dir/sub/d.lua"}};
  WorkspaceReferenceIndex index;
  // The model is keyed by the file's number and not by its spelling, so an index that treated
  // `./a.lua` and `a.lua` as two files would soon differ from it.
  std::map<std::size_t, FunctionReferences> expected;
  for (int step = 0; step < 2000; ++step) {
    const std::size_t file = rng() % paths.size();
    const std::string& spelling = paths[file][rng() % paths[file].size()];
    if (rng() % 4 == 0) {
      // Both sides report whether there was a record to remove, so removing an absent file must
      // return false.
      EXPECT_EQ(remove_file_references(index, spelling), expected.erase(file) == 1);
    } else {
      FunctionReferences record = random_record(rng);
      // This has to be worked out before the model is overwritten on the next line. A file without
      // a record counts as a change even when the new record is empty.
      const bool changes = !expected.contains(file) || expected[file] != record;
      expected[file] = record;
      EXPECT_EQ(update_file_references(index, spelling, std::move(record)), changes);
    }
    ASSERT_EQ(index.files.size(), expected.size());
    expect_counts_match_records(index);
    // The helper's checks do not end the test on failure. Stopping here keeps the first bad step
    // from being buried under thousands of follow-up failures.
    if (HasFailure()) return;
  }
}

TEST(WorkspaceReferenceIndex, AnUnchangedRecordChangesNothing) {
  WorkspaceReferenceIndex index;
  FunctionReferences record;
  record.global_names = {"Helper"};
  record.function_names = {"M.f"};
  EXPECT_TRUE(update_file_references(index, "a.lua", record));
  EXPECT_TRUE(update_file_references(index, "b.lua", record));
  const auto globals = index.global_name_counts;
  const auto functions = index.function_name_counts;
  // Another spelling of a.lua with an equal record: it must replace nothing, add no third file and
  // leave `Helper` at 2.
  EXPECT_FALSE(update_file_references(index, "./a.lua", record));
  EXPECT_EQ(index.global_name_counts, globals);
  EXPECT_EQ(index.function_name_counts, functions);
  EXPECT_EQ(index.files.size(), 2u);

  // The names stay the same and only the flag differs, which still has to count as a change
  // because the flag is part of the record.
  record.is_meta_file = true;
  EXPECT_TRUE(update_file_references(index, "a.lua", record));
  EXPECT_TRUE(remove_file_references(index, "a.lua"));
  EXPECT_FALSE(remove_file_references(index, "a.lua"));
  // b.lua still holds `Helper`, so removing a.lua takes the count from 2 to 1 and the entry stays.
  EXPECT_EQ(index.global_name_counts.at("Helper"), 1u);
  EXPECT_TRUE(remove_file_references(index, "b.lua"));
  // Names whose count reaches zero are erased, not kept at zero.
  EXPECT_TRUE(index.global_name_counts.empty());
  EXPECT_TRUE(index.function_name_counts.empty());
}

TEST(WorkspaceReferenceIndex, WhatCountsAsAReference) {
  WorkspaceReferenceIndex index;
  FunctionReferences defining;
  defining.global_names = {"SelfRead"};
  defining.root_names = {"SelfRead", "RootOnly"};
  update_file_references(index, "def.lua", defining);
  FunctionReferences other;
  other.global_names = {"UsedElsewhere"};
  update_file_references(index, "other.lua", other);
  FunctionReferences meta;
  meta.is_meta_file = true;
  update_file_references(index, "meta.lua", meta);
  const ReferenceExclusion excluded = [](std::string_view path) { return path.starts_with("libs/"); };

  // For functions that should not be reported at all, such as those in excluded or meta files, the
  // answer is simply true. A global read by the defining file is taken off the total:
  // `UsedElsewhere` has a count of 1, which leaves 0 when other.lua defines it and 1 when def.lua
  // does. unknown.lua has no record, so nothing is taken off for it. Of the `BINDING_` names only
  // those with the HEADER and NAME prefixes are exempt.
  const struct {
    const char* name;
    const char* file;
    bool referenced;
  } cases[] = {
      {"Unused", "def.lua", false},
      {"_Private", "def.lua", true},
      {"SLASH_CMD1", "def.lua", true},
      {"BINDING_HEADER_X", "def.lua", true},
      {"BINDING_NAME_Y", "def.lua", true},
      {"BINDING_OTHER", "def.lua", false},
      {"Unused", "libs/x.lua", true},
      {"Unused", "meta.lua", true},
      {"UsedElsewhere", "def.lua", true},
      // Its only global reference is the defining file's own; its root names then decide.
      {"SelfRead", "def.lua", true},
      {"RootOnly", "def.lua", true},
      {"UsedElsewhere", "other.lua", false},
      {"Unused", "unknown.lua", false},
      {"UsedElsewhere", "unknown.lua", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_function_referenced(index, c.name, c.file, excluded), c.referenced) << c.name << " in " << c.file;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
