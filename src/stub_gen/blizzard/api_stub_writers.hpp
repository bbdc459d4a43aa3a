// The writers of BlizzardAPI.lua, BlizzardStructures.lua and ScriptObjectMethods.lua,
// and the line forms the events writer shares with them.
#pragma once

#include <string>
#include <string_view>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/blizzard/script_objects.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// The field's Mixin, else its documented type as an annotation type.
std::string api_field_type_text(const ApiField& field, const NameSet& enum_names);
// "---@param name type" ("name?" when nilable).
std::string api_param_line(const ApiField& field, const NameSet& enum_names);
// "---@return type name" ("type?" when nilable or the function may return nothing).
std::string api_return_line(const ApiField& field, bool may_return_nothing, const NameSet& enum_names);
// "---[Documentation](<wiki>/wiki/<page>)".
std::string wiki_documentation_link(std::string_view page);
// "Namespace.Name", or the bare name.
std::string api_function_full_name(const ApiFunction& function);

std::string write_blizzard_api_stub(const ApiDocs& docs, const NameSet& existing_names, const NameSet& doc_enum_names);
std::string write_blizzard_structures_stub(const ApiDocs& docs, const NameSet& existing_names,
                                           const NameSet& doc_enum_names);
std::string write_script_object_methods_stub(const ApiDocs& docs, const NameSet& doc_enum_names,
                                             const MethodDefinitions& vendor_widget_methods,
                                             const NameSet& vendor_class_names);

}  // namespace orvane::stub_gen
