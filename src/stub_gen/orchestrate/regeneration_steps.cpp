// The data steps of rows 3 to 13: none is built yet, so each row only keeps its place.
#include "stub_gen/orchestrate/regeneration_steps.hpp"

#include <utility>

namespace orvane::stub_gen {

void RegenerationSteps::parse_retail_api_docs(RegenerationRun&) {}
void RegenerationSteps::fetch_branch_resources(RegenerationRun&) {}
void RegenerationSteps::extract_retail_constants(RegenerationRun&) {}
void RegenerationSteps::scan_utility_tables(RegenerationRun&) {}
void RegenerationSteps::generate_global_stubs(RegenerationRun&, GlobalCsvData) {}
void RegenerationSteps::take_wiki_function_names(RegenerationRun&, platform::Result<WikiFunctionNames>) {}
void RegenerationSteps::fetch_wiki_pages(RegenerationRun&) {}
void RegenerationSteps::generate_classic_stubs(RegenerationRun&) {}
void RegenerationSteps::enrich_widgets(RegenerationRun&) {}
void RegenerationSteps::write_wiki_blizzard_stubs(RegenerationRun&) {}
void RegenerationSteps::merge_enums_constants_events(RegenerationRun&) {}

}  // namespace orvane::stub_gen
