// The writers of BlizzardAPI.lua, BlizzardStructures.lua and ScriptObjectMethods.lua.
#pragma once

#include <string>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

std::string write_blizzard_api_stub(const ApiDocs& docs, const NameSet& existing_names, const NameSet& doc_enum_names);
std::string write_blizzard_structures_stub(const ApiDocs& docs, const NameSet& existing_names,
                                           const NameSet& doc_enum_names);
std::string write_script_object_methods_stub(const ApiDocs& docs, const NameSet& doc_enum_names,
                                             const MethodDefinitions& vendor_widget_methods,
                                             const NameSet& vendor_class_names);

}  // namespace orvane::stub_gen
