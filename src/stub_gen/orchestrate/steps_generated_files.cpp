// Rows 12 and 13: the existing names, WikiGlobals.lua and the alternate-version
// overloads, the generated stub files, the enum, constant and event merging, the
// secret pass over the generated files, and the template classes.
#include <fmt/format.h>

#include <utility>

#include "platform/log.hpp"
#include "stub_gen/blizzard/api_stub_writers.hpp"
#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/blizzard/events.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/orchestrate/generated_files.hpp"
#include "stub_gen/orchestrate/regeneration_steps.hpp"
#include "stub_gen/orchestrate/row_computations.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/secret_stubs/secret_annotations.hpp"
#include "stub_gen/stub_checks.hpp"
#include "stub_gen/wiki/wiki_globals.hpp"
#include "stub_gen/wiki/wiki_overloads.hpp"
#include "stub_gen/xml_frames/templates.hpp"
#include "workspace/display_path.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Phase 2: each vendor file that an overload changes is rewritten in place.
void insert_vendor_overloads(RegenerationRun& run, const WikiOverloads& overloads, NameSet& handled) {
  // Both roots are gathered into one list and sorted together, so `handled`, which is passed on
  // from file to file, fills in sort order and not in the order the folders were listed.
  std::vector<fs::path> vendor_files;
  for (const fs::path& root : vendor_roots_of(run)) collect_lua_files(root, vendor_files);
  sort_vendor_files(vendor_files);
  for (const fs::path& file : vendor_files) {
    std::optional<std::string> text = read_utf8_file(file);
    if (!text) continue;
    // The call edits `text` in memory; when it reports no change, the file on disk is not
    // rewritten.
    if (!insert_overloads_in_vendor_text(overloads, *text, handled)) continue;
    if (platform::Result<void> written = replace_text_file(file, *text); !written.ok()) {
      run.source_failures.push_back(workspace::display_path(file) +
                                    ": writing alternate-version overloads failed — " + written.failure().message);
    }
  }
}

}  // namespace

// Works in a fixed order: gather the names already defined, filter the wiki names by them, render
// the wiki globals in memory, spread the alternate-version overloads, then write the files. It
// needs the results of generate_global_stubs, generate_classic_stubs and enrich_widgets in `data`,
// and it changes vendor files before the generated ones are written.
void RegenerationSteps::write_wiki_blizzard_stubs(RegenerationRun& run) {
  RegenerationData& data = run.data;
  const fs::path annotations_dir = annotations_dir_of(run);
  data.existing_names = harvest_class_names(run.combined_dir, VENDOR_GLOBAL_FILE_NAMES, false);
  for (const fs::path& folder : {annotations_dir, run.overrides_dir}) {
    NameSet names = harvest_class_names(folder, VENDOR_GLOBAL_FILE_NAMES, false);
    // merge moves over what is new and leaves duplicates behind in `names`, which is why a named
    // local is used.
    data.existing_names.merge(names);
  }

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Generating wiki-documented global stubs...");
  // The list by now includes the retail names that generate_classic_stubs appended, so these are
  // filtered too.
  data.wiki_names = dedup_wiki_names(data.wiki_names, data.existing_names);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Wiki names after dedup: {} (filtered from vendor stubs)",
                     data.wiki_names.size());
  const WikiPages& wiki = data.wiki_pages;
  std::string wiki_globals = render_wiki_globals(data.wiki_names, wiki.pages, wiki.redirects, wiki.titles);

  const WikiOverloads overloads =
      parse_wiki_overloads(data.alternate_version_pages, wiki.pages, wiki.redirects, wiki.titles);
  NameSet handled_names;
  // `handled_names` runs through three passes: the wiki and classic texts, the vendor files, and
  // last the Blizzard API text. The wiki and classic texts are changed in memory here, so this
  // must come before they are written.
  insert_overloads_in_generated(overloads, wiki_globals, data.classic_stub_text, handled_names);
  insert_vendor_overloads(run, overloads, handled_names);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Alternate-version pages: {} giving {} function(s) overloads",
                     data.alternate_version_pages.size(), overloads.size());

  create_generated_dir(run.generated_dir);
  const GlobalStubTexts& globals = data.global_stub_texts;
  write_generated_stub(run.generated_dir, "GlobalStrings.lua", globals.global_strings);
  write_generated_stub(run.generated_dir, "GlobalVariables.lua", globals.global_variables);
  write_generated_stub(run.generated_dir, "GlobalColors.lua", globals.global_colors);
  write_generated_stub(run.generated_dir, "ClassicGlobals.lua", data.classic_stub_text);
  write_generated_stub(run.generated_dir, "WikiGlobals.lua", wiki_globals);
  write_generated_stub(run.generated_dir, "CVars.lua", data.cvar_alias_text);
  write_generated_stub(run.generated_dir, "FrameXMLUtilities.lua", data.utility_stub_text);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Existing names for dedup: {}", data.existing_names.size());

  std::string blizzard_api = write_blizzard_api_stub(data.api_docs, data.existing_names, data.doc_enum_names);
  // The returned names are logged for information and do not count as source failures.
  for (const std::string& name : insert_overloads_in_blizzard_api(overloads, blizzard_api, handled_names)) {
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                       "  No generated or vendor stub defines {}; its alternate-version pages add nothing", name);
  }
  write_generated_stub(run.generated_dir, "BlizzardAPI.lua", blizzard_api);
  write_generated_stub(run.generated_dir, "BlizzardStructures.lua",
                       write_blizzard_structures_stub(data.api_docs, data.existing_names, data.doc_enum_names));
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Generating ScriptObject widget method stubs...");
  // `vendor_widget_methods` and `vendor_class_names` were gathered by enrich_widgets, after it had
  // generated the tooltip accessors.
  write_generated_stub(run.generated_dir, "ScriptObjectMethods.lua",
                       write_script_object_methods_stub(data.api_docs, data.doc_enum_names,
                                                        data.vendor_widget_methods, data.vendor_class_names));
}

void RegenerationSteps::merge_enums_constants_events(RegenerationRun& run) {
  RegenerationData& data = run.data;
  EnumTables doc_enums;
  // Moves the enums out of `data`, so generate_classic_stubs and enrich_widgets, which read them,
  // must be done by now. Without parsed documentation this table starts empty.
  if (data.doc_enumerations) doc_enums = std::move(data.doc_enumerations->enums);
  std::size_t appended = 0;
  // Three sources meet here: the live LuaEnum.lua, the documentation and the classic enums, with
  // `appended` coming back as a count. If the live file was not fetched, its text is empty and the
  // other two remain.
  const EnumTables combined =
      merge_enum_tables(parse_lua_enum_categories(data.live_lua_enum), std::move(doc_enums), data.classic_enums, appended);
  if (appended > 0) {
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                       "  Merged {} classic-exclusive field name(s) into shared retail enums", appended);
  }
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Combined Enum.* sources: {} total", combined.size());
  record_if_below_minimum(run.source_failures, "Enum.* stubs", combined.size(), 500);
  write_generated_stub(run.generated_dir, "BlizzardEnums.lua", write_blizzard_enums_stub(combined, data.existing_names));

  // Unlike the enums, these tables have the live LuaEnum.lua as their one source.
  const ConstantTables constants = parse_lua_enum_constants(data.live_lua_enum);
  record_if_below_minimum(run.source_failures, "Constants sub-tables", constants.size(), 20);
  write_generated_stub(run.generated_dir, "Constants.lua", write_constants_stub(constants));

  NameSet event_names;
  if (std::optional<std::string> text = read_utf8_file(run.annotations_checkout / "Annotations" / "Core" / "Data" / "Event.lua")) {
    event_names = parse_frame_event_alias_names(*text);
  }
  // Checked before the harvested names are merged in, which would hide an empty alias list. A
  // missing Event.lua and one without aliases give the same entry.
  if (event_names.empty()) run.source_failures.emplace_back("FrameEvent alias names from Event.lua: 0 (expected >0)");
  NameSet registered = harvest_register_event_names(run.ui_source_dirs);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Harvested {} RegisterEvent names from wow-ui-source",
                     registered.size());
  // The count has to be taken before the merge, which moves new names out of `registered`: of 60
  // names with 45 already known, 45 would be left.
  record_if_below_minimum(run.source_failures, "RegisterEvent names from wow-ui-source", registered.size(), 50);
  event_names.merge(registered);
  write_generated_stub(run.generated_dir, "BlizzardEvents.lua",
                       write_blizzard_events_stub(data.api_docs, data.doc_enum_names, event_names));
  // Has to follow the writes above, as it works on the files in the folder; FrameXMLTemplates.lua
  // is written later and does not pass through it.
  apply_secret_annotations(run.generated_dir, data.secret_value_rules);

  // Reads the generated folder too, so classes from the stubs just written count as known.
  const NameSet known_classes = collect_known_classes({annotations_dir_of(run), run.overrides_dir, run.generated_dir});
  std::vector<std::pair<std::string, fs::path>> template_branches;
  if (run.retail_cloned) template_branches.emplace_back("live", run.retail_checkout);
  for (const auto& entry : run.non_retail_checkouts) template_branches.push_back(entry);
  FrameXmlTemplates templates = generate_framexml_templates(template_branches, known_classes);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  FrameXML templates: {} found, {} emitted", templates.found,
                     templates.emitted);
  // The check uses the number found, not the number emitted: 2400 found with 1900 emitted meets
  // the minimum of 2000.
  record_if_below_minimum(run.source_failures, "FrameXML templates", templates.found, 2000);
  write_generated_stub(run.generated_dir, "FrameXMLTemplates.lua", templates.text);
  data.onload_map = std::move(templates.runtime_fields);
}

}  // namespace orvane::stub_gen
