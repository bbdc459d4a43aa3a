// What the data steps of one regeneration make and later rows read, each made once.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/framexml/utility_tables.hpp"
#include "stub_gen/framexml/inferred_stubs.hpp"
#include "stub_gen/globals_csv/global_stubs.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"
#include "stub_gen/sources/branch_resources.hpp"
#include "stub_gen/sources/wiki_pages.hpp"
#include "stub_gen/tooltip_accessors/tooltip_accessors.hpp"
#include "stub_gen/wiki/widget_method_stubs.hpp"

namespace orvane::stub_gen {

// Held by value inside RegenerationRun, so it lives exactly as long as the run and steps reach it
// through the run they are lent. A field is empty until its step has filled it, which makes the
// row order a precondition for readers.
struct RegenerationData {
  // Documentation, resource and constant steps.
  ApiDocs api_docs;
  TooltipAccessors tooltip_accessors;
  BranchResources branch_resources;
  NameSet retail_api_names;
  FlavorMap flavor_map;
  // The type numeric_constants_of returns: one 64-bit value per name.
  NumericConstants numeric_constants;
  // Optional, so that "not made yet" can be told apart from a result that holds no enumerations.
  std::optional<DocEnumerations> doc_enumerations;
  ScannedConstants framexml_constants;
  NameSet framexml_global_functions;
  NameSet extra_framexml_globals;
  UtilityTables utility_tables;
  NameSet global_names;

  // Global, wiki and classic steps.
  std::string utility_stub_text;
  GlobalStubTexts global_stub_texts;
  // A vector, not a NameSet: the order of the names carries through to the page titles built by
  // wiki_title_list.
  std::vector<std::string> wiki_names;
  // Pairs of base name and page name; a title list uses only the page.
  std::vector<std::pair<std::string, std::string>> alternate_version_pages;
  std::vector<WidgetMethodStub> widget_methods;
  WikiPages wiki_pages;
  std::string live_lua_enum;
  std::string classic_stub_text;
  EnumTables classic_enums;
  NameSet doc_enum_names;
  NameSet vendor_class_names;
  SecretValueRules secret_value_rules;
  MethodDefinitions vendor_widget_methods;

  // Generated stub files.
  std::string cvar_alias_text;
  NameSet existing_names;
  OnLoadFields onload_map;
};

}  // namespace orvane::stub_gen
