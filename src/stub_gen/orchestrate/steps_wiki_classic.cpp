// Rows 8 to 11: the wiki function names, the widget methods and the wiki export,
// LuaEnum.lua and the classic stubs, the widget enrichment, the tooltip accessors,
// the secret values and the alias marking, and the CVar alias.
#include <fmt/format.h>

#include <utility>

#include "platform/log.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/case_insensitive/aliases.hpp"
#include "stub_gen/classic/classic_stubs.hpp"
#include "stub_gen/orchestrate/regeneration_steps.hpp"
#include "stub_gen/orchestrate/row_computations.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/secret_stubs/lua_library_args.hpp"
#include "stub_gen/secret_stubs/rule_collection.hpp"
#include "stub_gen/secret_stubs/secret_annotations.hpp"
#include "stub_gen/secret_stubs/undefined_structures.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "stub_gen/sources/cvars_le.hpp"
#include "stub_gen/wiki/structure_page.hpp"
#include "stub_gen/wiki/widget_enrichment.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Collects wiki names and pages, turns them with the LuaEnum.lua files into the classic stub text,
// and then enriches the vendor annotations and derives the secret-value rules. The steps share
// `run.data` and depend on their order: names decide which pages are fetched, the pages feed the
// classic stubs and the enrichment, and later steps write out the texts kept here. Failed fetches
// are added to `source_failures` and leave empty data behind, so the run can go on.
void RegenerationSteps::begin_wiki_names(RegenerationRun&) {
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Collecting wiki page names...");
}

// On failure earlier names are cleared and the minimum check is skipped, so one cause is recorded
// once. On success the count is held against 1000.
void RegenerationSteps::take_wiki_function_names(RegenerationRun& run, platform::Result<WikiFunctionNames> names) {
  if (!names.ok()) {
    run.source_failures.push_back("wiki function names: " + names.failure().message);
    run.data.wiki_names.clear();
    return;
  }
  run.data.wiki_names = std::move(names).value();
  const std::size_t count = run.data.wiki_names.size();
  record_if_below_minimum(run.source_failures, "wiki function names", count, 1000);
}

void RegenerationSteps::fetch_wiki_pages(RegenerationRun& run) {
  RegenerationData& data = run.data;
  data.alternate_version_pages = split_wiki_subpage_names(data.wiki_names);
  data.widget_methods = scan_widget_method_stubs(vendor_roots_of(run));
  std::size_t needing = 0;
  std::vector<std::string> widget_page_names;
  widget_page_names.reserve(data.widget_methods.size());
  for (const WidgetMethodStub& method : data.widget_methods) {
    // Methods with empty `params` count as needing enrichment, yet the page of each method is
    // requested. With 10 methods, 4 of them without params, the log shows 4 and 6.
    if (method.params.empty()) ++needing;
    widget_page_names.push_back(method.page_name);
  }
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Widget methods needing enrichment: {}", needing);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Annotated widget methods with required params: {}",
                     data.widget_methods.size() - needing);
  const BranchResources& resources = data.branch_resources;
  // One batch covers what later steps look up. `retail_api_names` is included because
  // generate_classic_stubs adds such names to `wiki_names` after this fetch and then looks for
  // their pages.
  const std::vector<std::string> titles = wiki_title_list({resources.apis_to_generate, data.wiki_names,
                                                           data.alternate_version_pages, widget_page_names,
                                                           resources.widget_methods_to_generate, data.retail_api_names});
  // Cleared first, so having no titles leaves no pages from before. That case is no failure;
  // requesting titles and getting no page back is one.
  data.wiki_pages = {};
  if (titles.empty()) return;
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Batch-fetching {} wiki pages...", titles.size());
  data.wiki_pages = stub_gen::fetch_wiki_pages(run.sources, titles);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Got {} wiki pages, {} redirects", data.wiki_pages.pages.size(),
                     data.wiki_pages.redirects.size());
  if (data.wiki_pages.pages.empty()) run.source_failures.emplace_back("wiki pages: empty (export fetch failed)");
}

void RegenerationSteps::generate_classic_stubs(RegenerationRun& run) {
  RegenerationData& data = run.data;
  const std::vector<std::string> supplement = wiki_name_supplement(data.retail_api_names, data.wiki_names);
  if (!supplement.empty()) {
    std::size_t with_pages = 0;
    for (const std::string& name : supplement) with_pages += data.wiki_pages.pages.contains(name) ? 1 : 0;
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                       "  Supplemented wiki names with {} retail API globals ({} with wiki pages, {} bare stubs)",
                       supplement.size(), with_pages, supplement.size() - with_pages);
    // Appended after the counting, and before write_wiki_blizzard_stubs filters `wiki_names`
    // against the names already defined. With 50 names, 30 of them with pages, the log shows 20
    // bare stubs.
    data.wiki_names.insert(data.wiki_names.end(), supplement.begin(), supplement.end());
  }

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Fetching LuaEnum.lua (classic_era + live + forever)...");
  LeConstants lua_enum_values;
  // Emptied so that a failed live fetch leaves no text from before for
  // merge_enums_constants_events to parse.
  data.live_lua_enum.clear();
  for (const std::string_view branch : {"classic_era", "live", "forever"}) {
    platform::Result<std::string> text = resource_file_url(run.sources, run.resource_commits, branch, "LuaEnum.lua");
    if (!text.ok()) {
      run.source_failures.push_back(fmt::format("LuaEnum.lua ({}): fetch failed — {}", branch, text.failure().message));
      continue;
    }
    merge_lua_enum_values(lua_enum_values, harvest_le_constants(text.value()));
    // Comes after the harvest because the move gives up `text`; the texts of the other branches
    // are not kept.
    if (branch == "live") data.live_lua_enum = std::move(text).value();
  }

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Generating classic stubs...");
  // Two folder lists are passed on: `classic_roots` without retail, and `ui_source_dirs`, which
  // ends with retail when it was cloned. `root_flavors` follows the second by position, so
  // read_ui_source_heads must have run.
  std::vector<fs::path> classic_roots;
  for (const auto& [branch, folder] : run.non_retail_checkouts) classic_roots.push_back(folder);
  std::vector<core::FlavorSet> root_flavors;
  for (const std::uint8_t mask : run.ui_flavor_masks) root_flavors.emplace_back(mask);
  ClassicStubs classic = stub_gen::generate_classic_stubs(data.branch_resources, data.wiki_pages, classic_roots,
                                                          data.doc_enumerations, data.framexml_constants,
                                                          lua_enum_values, run.ui_source_dirs, root_flavors);
  data.classic_stub_text = std::move(classic.text);
  data.classic_enums = std::move(classic.enums);
  // Frame flavors replace entries of the same name that came from the branch resources.
  for (auto& [name, flavors] : classic.frame_flavors) data.flavor_map.insert_or_assign(name, flavors);
}

void RegenerationSteps::enrich_widgets(RegenerationRun& run) {
  RegenerationData& data = run.data;
  const fs::path annotations_dir = annotations_dir_of(run);
  const fs::path core_dir = annotations_dir / "Core";
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Enriching widget stubs with wiki annotations...");
  enrich_widget_methods(data.widget_methods, data.wiki_pages.pages, data.wiki_pages.redirects);
  // Taken while the enums are still in place, since merge_enums_constants_events later moves them
  // out. The tooltip accessors below need the names.
  data.doc_enum_names.clear();
  if (data.doc_enumerations) {
    for (const auto& [name, fields] : data.doc_enumerations->enums) data.doc_enum_names.insert(name);
  }
  // Runs before the class, secret and method passes over the same folder, so these work on it with
  // the accessors generated.
  if (platform::Result<void> accessors =
          generate_tooltip_accessors(core_dir / "Widget", data.tooltip_accessors, data.doc_enum_names);
      !accessors.ok()) {
    run.source_failures.push_back("Tooltip data accessors: " + accessors.failure().message);
  }

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Applying secret-value annotations...");
  data.vendor_class_names = collect_declared_classes(annotations_dir, {}, platform::Regex{CLASS_NAME_PATTERN});
  const std::vector<std::string> undefined = collect_undefined_structure_names(data.api_docs, data.wiki_pages.pages);
  const TextMap structure_pages = fetch_wiki_structures(run.sources, undefined);
  std::vector<ApiStructure> wiki_structures;
  for (const auto& [name, text] : structure_pages) {
    if (std::optional<ApiStructure> structure = parse_wiki_structure_page(name, text)) {
      wiki_structures.push_back(std::move(*structure));
    }
  }
  std::string joined;
  for (const std::string& name : undefined) joined += (joined.empty() ? "" : ", ") + name;
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Wiki structures: parsed {} of {} undefined structure page(s): {}",
                     wiki_structures.size(), undefined.size(), joined);
  // Recorded when something was undefined and nothing parsed: 0 of 3 is a failure, while 1 of 3
  // shows in the log alone.
  if (!undefined.empty() && wiki_structures.empty()) {
    run.source_failures.push_back(
        fmt::format("Wiki structure pages: 0 of {} parsed (fetch failed?)", undefined.size()));
  }
  data.secret_value_rules = collect_secret_value_rules(data.api_docs, wiki_structures, data.vendor_class_names);
  // `functions` always holds the Lua library's own entries: the documented count is what tells.
  const SecretValueRules& rules = data.secret_value_rules;
  // Tested just with a retail clone, as its absence is already recorded; one non-empty part is
  // enough to pass.
  if (run.retail_cloned && rules.documented_function_count == 0 && rules.events.empty() &&
      rules.structure_fields.empty()) {
    run.source_failures.emplace_back("Secret-value index: empty (expected secrecy keys in retail APIDocumentation)");
  }
  // Here the rules go to the vendor files; merge_enums_constants_events applies the same rules to
  // the generated folder.
  apply_secret_annotations(core_dir, rules);
  write_lua_library_secret_args(core_dir / "Lua");
  if (platform::Result<void> aliases = write_case_insensitive_aliases(core_dir); !aliases.ok()) {
    run.source_failures.push_back(aliases.failure().message);
  }
  // Harvested this late on purpose of order: `widget_methods` was scanned before the accessors
  // were generated, this set after.
  data.vendor_widget_methods = harvest_method_definitions(vendor_roots_of(run));
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Existing vendor widget methods: {}",
                     data.vendor_widget_methods.size());

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Generating CVar alias from BlizzardInterfaceResources...");
  data.cvar_alias_text = fetch_cvars(run.sources, run.resource_commits);
  // An empty text is how a failed fetch shows itself here; the run goes on with it.
  if (data.cvar_alias_text.empty()) run.source_failures.emplace_back("CVar alias: empty (fetch failed)");
}

}  // namespace orvane::stub_gen
