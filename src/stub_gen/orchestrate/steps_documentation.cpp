// Rows 3 to 7: the API documentation, the tooltip accessors, the resource files and
// the override classes, the numeric constants, the utility tables and the global stubs.
#include <fmt/format.h>

#include <system_error>
#include <utility>

#include "platform/log.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/framexml/utilities_stub.hpp"
#include "stub_gen/globals_csv/global_stubs.hpp"
#include "stub_gen/orchestrate/regeneration_steps.hpp"
#include "stub_gen/orchestrate/row_computations.hpp"
#include "stub_gen/orchestrate/run_endings.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "stub_gen/stub_checks.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Turns the checkouts and the fetched branch resources into the tables in `run.data` from which
// the global stubs are generated. The parsed API documentation feeds the branch resources;
// constants, functions and utility tables found in FrameXML then widen the set of global names.
// begin_global_stubs joins those names and generate_global_stubs renders the texts, so both have
// to follow the extraction steps. Missing or thin sources are added to `source_failures` and the
// run continues, whereas a failed rendering of the global stubs ends the process.
fs::path annotations_dir_of(const RegenerationRun& run) { return run.annotations_checkout / "Annotations"; }

// The widget method scans and the overload insertion use these two folders, while the class and
// name harvests read the whole of annotations_dir_of.
std::vector<fs::path> vendor_roots_of(const RegenerationRun& run) {
  return {run.annotations_checkout / "Annotations" / "Core", run.annotations_checkout / "Annotations" / "FrameXML"};
}

void RegenerationSteps::parse_retail_api_docs(RegenerationRun& run) {
  RegenerationData& data = run.data;
  if (run.retail_cloned) {
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Parsing Blizzard APIDocumentationGenerated (retail)...");
    data.api_docs = parse_blizzard_api_docs(run.retail_checkout);
  } else {
    run.source_failures.emplace_back("Blizzard APIDocumentation: no retail wow-ui-source clone");
    data.api_docs = {};
  }
  // Counted in both cases, so a missing retail clone is also held against the minimum of 500 with
  // a count of 0.
  const std::size_t functions = data.api_docs.functions.size();
  record_if_below_minimum(run.source_failures, "Blizzard API functions", functions, 500);
}

void RegenerationSteps::fetch_branch_resources(RegenerationRun& run) {
  RegenerationData& data = run.data;
  // Reads `api_docs`, so parse_retail_api_docs has to come first. Without a retail clone the
  // accessors are empty and 0 is held against the minimum of 50.
  data.tooltip_accessors = run.retail_cloned ? read_tooltip_data_handler(run.retail_checkout, data.api_docs)
                                             : TooltipAccessors{};
  const std::size_t accessors = data.tooltip_accessors.size();
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Tooltip data accessors: {} documented", accessors);
  record_if_below_minimum(run.source_failures, "Tooltip data accessors", accessors, 50);

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                     "Fetching BlizzardInterfaceResources and computing branch diffs...");
  {
    const NameSet api_function_names = documented_api_names(data.api_docs);
    DocumentedWidgetMethods documented_widget_methods;
    for (const ApiScriptObject& object : data.api_docs.script_objects) {
      auto methods = script_object_widget_methods(object);
      if (!methods) continue;
      std::vector<std::string> names(methods->second.begin(), methods->second.end());
      documented_widget_methods.emplace_back(std::string(methods->first), std::move(names));
    }
    NameSet tooltip_method_keys;
    for (const TooltipAccessor& accessor : data.tooltip_accessors) {
      // The keys carry the table prefix, so an accessor named SetFoo is entered as
      // GameTooltip:SetFoo.
      tooltip_method_keys.insert("GameTooltip:" + accessor.method_name);
    }
    // The qualifier is needed: inside this method the plain name would find the method itself, not
    // the free function.
    data.branch_resources = stub_gen::fetch_branch_resources(run.sources, run.combined_dir, api_function_names,
                                                             documented_widget_methods, tooltip_method_keys,
                                                             run.resource_commits);
  }
  BranchResources& resources = data.branch_resources;
  for (const std::string& file : resources.failed_sources) {
    run.source_failures.push_back("BlizzardInterfaceResources " + file + ": empty (fetch failed)");
  }
  // Assigned without moving, since later steps still read `branch_resources`;
  // generate_classic_stubs then changes entries in the `flavor_map` of `data` alone.
  data.retail_api_names = resources.retail_global_api;
  data.flavor_map = resources.flavor_map;
  const platform::Regex class_name_pattern{CLASS_NAME_PATTERN};
  // Filled in after the fetch, whose result replaces the whole of `branch_resources` and would
  // wipe an earlier value.
  resources.override_classes = collect_declared_classes(run.overrides_dir, {}, class_name_pattern);
}

void RegenerationSteps::extract_retail_constants(RegenerationRun& run) {
  // Without retail sources `doc_enumerations` stays as it was, which later steps test before use,
  // and no extra globals are gathered.
  if (!run.retail_cloned) return;
  RegenerationData& data = run.data;
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                     "Extracting retail constants and enums from APIDocumentation + FrameXML...");
  data.doc_enumerations = parse_doc_enumerations(run.retail_checkout);
  FrameXmlGlobals globals = scan_framexml_global_functions(run.retail_checkout);
  data.framexml_constants = std::move(globals.constants);
  data.framexml_global_functions = std::move(globals.functions);
  data.numeric_constants = numeric_constants_of(data.framexml_constants, data.doc_enumerations->constants);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Extracted {} numeric constants, {} enumerations",
                     data.numeric_constants.size(), data.doc_enumerations->enums.size());
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Discovered {} standalone FrameXML global functions",
                     data.framexml_global_functions.size());
  // Constants contribute just their names, not their values; a name that is also a function is
  // held once.
  for (const auto& [name, constant] : data.framexml_constants) data.extra_framexml_globals.insert(name);
  data.extra_framexml_globals.insert(data.framexml_global_functions.begin(), data.framexml_global_functions.end());
}

void RegenerationSteps::scan_utility_tables(RegenerationRun& run) {
  std::vector<fs::path> folders;
  // Retail goes first, and branches that failed to clone are absent from the list. With no
  // checkout at all, `utility_tables` is left alone and no failure is added.
  if (run.retail_cloned) folders.push_back(run.retail_checkout);
  for (const auto& [branch, folder] : run.non_retail_checkouts) folders.push_back(folder);
  if (folders.empty()) return;
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Scanning FrameXML utility tables and mixins across {} branch(es)...",
                     folders.size());
  run.data.utility_tables = scan_framexml_utilities(folders);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Discovered {} utility tables/mixins with methods",
                     run.data.utility_tables.size());
}

void RegenerationSteps::begin_global_stubs(RegenerationRun& run) {
  RegenerationData& data = run.data;
  // This is `retail_names`, a different list from the `retail_global_api` that
  // fetch_branch_resources stored as `retail_api_names`.
  const NameSet& retail_global_names = data.branch_resources.retail_names;
  if (data.extra_framexml_globals.empty()) {
    data.global_names = retail_global_names;
  } else {
    // Both sizes are taken before the union, so a shared name counts in each: 100 names and 20
    // extras with 5 in common log 100 and 20 but give 115.
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                       "  Supplementing {} BlizzardInterfaceResources names with {} extra FrameXML globals",
                       retail_global_names.size(), data.extra_framexml_globals.size());
    data.global_names = retail_global_names;
    data.global_names.insert(data.extra_framexml_globals.begin(), data.extra_framexml_globals.end());
  }
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Generating global stubs...");
  const fs::path annotations_dir = annotations_dir_of(run);
  // A missing or unreadable folder is just a warning and the run goes on; the error codes keep
  // these checks from throwing.
  std::error_code ec;
  (void)fs::status(annotations_dir, ec);
  if (ec || !fs::exists(annotations_dir, ec)) {
    platform::log_warn(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                       "annotations_dir does not exist: {} — GlobalVariables dedup may be incomplete",
                       annotations_dir.string());
  }
}

void RegenerationSteps::generate_global_stubs(RegenerationRun& run, GlobalCsvData csv) {
  RegenerationData& data = run.data;
  const std::vector<fs::path> dedup_dirs = {annotations_dir_of(run), run.overrides_dir};
  const NameSet stub_defined_names = harvest_class_names(run.combined_dir, VENDOR_GLOBAL_FILE_NAMES, true);
  FrameXmlUtilitiesStub utilities = write_framexml_utilities(data.utility_tables, stub_defined_names);
  data.utility_stub_text = std::move(utilities.text);
  // A copy, so the names declared by the utilities stub take part in this generation without
  // entering `data.global_names`.
  NameSet variable_names = data.global_names;
  variable_names.insert(utilities.declared_names.begin(), utilities.declared_names.end());
  platform::Result<GlobalStubTexts> texts =
      stub_gen::generate_global_stubs(variable_names, data.numeric_constants, run.combined_dir, dedup_dirs, csv);
  // A changed upstream table format must not ship an empty GlobalStrings.lua.
  if (!texts.ok()) internal_error(texts.failure().message);
  data.global_stub_texts = std::move(texts).value();
}

}  // namespace orvane::stub_gen
