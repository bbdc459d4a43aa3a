// The data steps of rows 3 to 13: the documentation, resource and constant steps;
// the global, wiki and classic steps; the generated stub files; the enum, constant
// and event merging. Each row is one call; the command writes its timing line.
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
  // Global, wiki and classic steps; rows 7 and 8 get the joined jobs' results.
  static void generate_global_stubs(RegenerationRun& run, GlobalCsvData csv);                  // row 7
  static void take_wiki_function_names(RegenerationRun& run, platform::Result<WikiFunctionNames> names);  // row 8
  static void fetch_wiki_pages(RegenerationRun& run);                      // row 9
  static void generate_classic_stubs(RegenerationRun& run);                // row 10
  static void enrich_widgets(RegenerationRun& run);                        // row 11
  // Generated stub files.
  static void write_wiki_blizzard_stubs(RegenerationRun& run);             // row 12
  // Enum, constant and event merging, then the template classes.
  static void merge_enums_constants_events(RegenerationRun& run);          // row 13
};

}  // namespace orvane::stub_gen
