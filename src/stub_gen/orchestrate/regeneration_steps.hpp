// The data steps of rows 3 to 13: the documentation, resource and constant steps;
// the global, wiki and classic steps; the generated stub files; the enum, constant
// and event merging. Each row is one call (rows 7 and 8 two, around the joins of
// their background jobs); the command writes the timing lines.
#pragma once

#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_gen/sources/wago_global_csvs.hpp"
#include "stub_gen/sources/wiki_function_names.hpp"

namespace orvane::stub_gen {

struct RegenerationSteps {
  // Documentation, resource and constant steps.
  static void parse_retail_api_docs(RegenerationRun& run);                 // row 3
  static void fetch_branch_resources(RegenerationRun& run);                // row 4
  static void extract_retail_constants(RegenerationRun& run);              // row 5
  static void scan_utility_tables(RegenerationRun& run);                   // row 6
  // Global, wiki and classic steps; rows 7 and 8 take the joined jobs' results.
  static void begin_global_stubs(RegenerationRun& run);                    // row 7, before the CSV join
  static void generate_global_stubs(RegenerationRun& run, GlobalCsvData csv);
  static void begin_wiki_names(RegenerationRun& run);                      // row 8, before the wiki join
  static void take_wiki_function_names(RegenerationRun& run, platform::Result<WikiFunctionNames> names);
  static void fetch_wiki_pages(RegenerationRun& run);                      // row 9
  static void generate_classic_stubs(RegenerationRun& run);                // row 10
  static void enrich_widgets(RegenerationRun& run);                        // row 11, with the CVar alias
  // Generated stub files.
  static void write_wiki_blizzard_stubs(RegenerationRun& run);             // row 12
  // Enum, constant and event merging, then the template classes.
  static void merge_enums_constants_events(RegenerationRun& run);          // row 13
};

// The folders of the annotations checkout that the rows read and edit.
std::filesystem::path annotations_dir_of(const RegenerationRun& run);
std::vector<std::filesystem::path> vendor_roots_of(const RegenerationRun& run);

}  // namespace orvane::stub_gen
