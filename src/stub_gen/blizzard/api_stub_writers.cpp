// The writers of BlizzardAPI.lua, BlizzardStructures.lua and ScriptObjectMethods.lua.
#include "stub_gen/blizzard/api_stub_writers.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

namespace {

// Renders parsed API documentation as the text of Lua annotation stubs. Small helpers turn one
// field or function into an annotation line, and three writers join those lines under function,
// class or method declarations. Each writer first drops whatever the caller's sets say is already
// declared, then appends the rest to one string and returns it, so saving the text is left to the
// caller. The script object writer also needs SCRIPT_OBJECT_CLASSES to find the widget class, and
// the parent table here for classes it has to declare itself.
std::string_view script_object_parent_class(std::string_view widget_class) {
  static constexpr std::pair<std::string_view, std::string_view> script_object_parents[] = {
      {"Browser", "Frame"},
      {"Checkout", "Frame"},
      {"OffScreenFrame", "Frame"},
      {"MapScene", "Model"},
      {"ModelFFX", "Model"},
      {"AbbreviatedNumberFormatter", "NumericFormatter"},
      {"NumericRuleFormatter", "NumericFormatter"},
      {"SecondsFormatter", "NumericFormatter"},
  };
  for (const auto& [child, parent] : script_object_parents) {
    if (child == widget_class) return parent;
  }
  // An empty view means that no parent is listed; the caller then leaves out the " : " part of the
  // class header.
  return {};
}

// Parameters come before returns, each on its own line. A function with neither adds nothing, so
// its declaration follows directly on whatever was written before.
void append_signature_lines(std::string& out, const ApiFunction& function, const NameSet& enum_names) {
  for (const ApiField& argument : function.Arguments) out += api_param_line(argument, enum_names) + "\n";
  for (const ApiField& value : function.Returns) {
    // MayReturnNothing belongs to the whole function, so it makes every one of its returns
    // optional, even those that are not nilable themselves.
    out += api_return_line(value, function.MayReturnNothing, enum_names) + "\n";
  }
}

// Arguments a and b give "a, b"; a function without arguments gives an empty string, which the two
// callers treat differently.
std::string joined_argument_names(const ApiFunction& function) {
  std::string names;
  for (const ApiField& argument : function.Arguments) {
    if (!names.empty()) names += ", ";
    names += argument.Name;
  }
  return names;
}

}  // namespace

std::string api_field_type_text(const ApiField& field, const NameSet& enum_names) {
  if (field.Mixin) return *field.Mixin;
  return doc_type_to_lua(field.Type, field.InnerType, enum_names);
}

std::string api_param_line(const ApiField& field, const NameSet& enum_names) {
  // The question mark follows the name here but the type in api_return_line, because the
  // annotation syntax places it differently: "---@param unit? string" against "---@return string?
  // unit".
  return fmt::format("---@param {}{} {}", field.Name, field.Nilable ? "?" : "", api_field_type_text(field, enum_names));
}

std::string api_return_line(const ApiField& field, bool may_return_nothing, const NameSet& enum_names) {
  return fmt::format("---@return {}{} {}", api_field_type_text(field, enum_names),
                     field.Nilable || may_return_nothing ? "?" : "", field.Name);
}

std::string wiki_documentation_link(std::string_view page) {
  return fmt::format("---[Documentation]({}/wiki/{})", WIKI_LINK_BASE, page);
}

std::string api_function_full_name(const ApiFunction& function) {
  return function.Namespace ? fmt::format("{}.{}", *function.Namespace, function.Name) : function.Name;
}

// Text order matters: the namespace tables come first, since a Lua statement such as "function
// A.B() end" needs the table A to exist. Global functions follow, then the namespaces in byte
// order of their names. Within a group the functions keep the order of the documentation.
std::string write_blizzard_api_stub(const ApiDocs& docs, const NameSet& existing_names, const NameSet& doc_enum_names) {
  std::string out =
      "---@meta _\n-- WoW API function stubs (auto-generated from Blizzard_APIDocumentationGenerated)\n\n";
  std::vector<const ApiFunction*> global_group;
  std::map<std::string, std::vector<const ApiFunction*>> namespace_groups;
  for (const ApiFunction& function : docs.functions) {
    // The full name is compared, so a known global does not hide a namespaced function with the
    // same short name. Filtering before grouping also means that a namespace whose functions are
    // all known gets no table line.
    if (existing_names.contains(api_function_full_name(function))) continue;
    if (function.Namespace) {
      namespace_groups[*function.Namespace].push_back(&function);
    } else {
      global_group.push_back(&function);
    }
  }
  for (const auto& [namespace_name, group] : namespace_groups) {
    // A namespace that is already declared elsewhere still gets its new functions below, but no
    // second table assignment.
    if (!existing_names.contains(namespace_name)) out += namespace_name + " = {}\n";
  }
  if (!namespace_groups.empty()) out += "\n";
  std::size_t written = 0;
  // Appends to `out` and counts in `written` by reference, so the order of the calls below is the
  // order of the text.
  auto write_group = [&](const std::vector<const ApiFunction*>& group) {
    for (const ApiFunction* function : group) {
      std::string full_name = api_function_full_name(*function);
      out += wiki_documentation_link("API_" + full_name) + "\n";
      append_signature_lines(out, *function, doc_enum_names);
      out += fmt::format("function {}({}) end\n\n", full_name, joined_argument_names(*function));
      ++written;
    }
  };
  write_group(global_group);
  for (const auto& [namespace_name, group] : namespace_groups) write_group(group);
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET, "  BlizzardAPI: {} function stubs generated", written);
  return out;
}

std::string write_blizzard_structures_stub(const ApiDocs& docs, const NameSet& existing_names,
                                           const NameSet& doc_enum_names) {
  std::string out =
      "---@meta _\n-- WoW API structure types (auto-generated from Blizzard_APIDocumentationGenerated)\n\n";
  std::vector<const ApiStructure*> kept;
  for (const ApiStructure& structure : docs.structures) {
    if (!existing_names.contains(structure.Name)) kept.push_back(&structure);
  }
  // Pointers are sorted, which leaves the documentation itself untouched; structures that share a
  // name stay in documentation order.
  std::stable_sort(kept.begin(), kept.end(), [](const ApiStructure* a, const ApiStructure* b) { return a->Name < b->Name; });
  for (const ApiStructure* structure : kept) {
    out += "---@class " + structure->Name + "\n";
    for (const ApiField& field : structure->Fields) {
      // For a structure field the question mark goes after the type, as it does for returns, not
      // after the name as for parameters.
      out += fmt::format("---@field {} {}{}\n", field.Name, api_field_type_text(field, doc_enum_names),
                         field.Nilable ? "?" : "");
    }
    out += "\n";
  }
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET, "  BlizzardStructures: {} structure types generated", kept.size());
  return out;
}

// Handles one script object at a time: find its widget class, keep the methods that the vendor
// stubs lack, declare the class if nobody else does, then write the methods.
std::string write_script_object_methods_stub(const ApiDocs& docs, const NameSet& doc_enum_names,
                                             const MethodDefinitions& vendor_widget_methods,
                                             const NameSet& vendor_class_names) {
  std::string out =
      "---@meta _\n"
      "-- ScriptObject widget method stubs (auto-generated from Blizzard_APIDocumentationGenerated)\n"
      "-- Methods here are missing from Pellam's vscode-wow-api stubs (e.g. new API additions).\n\n";
  NameSet headers_written;
  std::size_t written = 0;
  for (const ApiScriptObject& object : docs.script_objects) {
    auto row = std::find_if(SCRIPT_OBJECT_CLASSES.begin(), SCRIPT_OBJECT_CLASSES.end(),
                            [&](const ScriptObjectClass& c) { return c.api_name == object.Name; });
    // An object without a row has no class to attach methods to, so it is skipped and leaves only
    // a debug message.
    if (row == SCRIPT_OBJECT_CLASSES.end()) {
      platform::log_debug(STUB_GEN_BLIZZARD_LOG_TARGET, "Unmapped ScriptObject API: {}", object.Name);
      continue;
    }
    std::string widget_class(row->widget_class);
    std::vector<const ApiFunction*> kept;
    for (const ApiFunction& method : object.methods) {
      if (is_new_widget_method(vendor_widget_methods, widget_class, method)) kept.push_back(&method);
    }
    // Leaving here keeps objects with nothing new from producing a section comment or a class
    // header.
    if (kept.empty()) continue;
    out += fmt::format("-- {} methods from Blizzard ScriptObject API ({})\n", widget_class, object.Name);
    // The insertion runs only for classes that the vendor stubs lack, and it fails when an earlier
    // object already wrote the header for the same class, so each class is declared at most once.
    if (!vendor_class_names.contains(widget_class) && headers_written.insert(widget_class).second) {
      std::string_view parent = script_object_parent_class(widget_class);
      // MapScene, for example, gives "---@class MapScene : Model" and then "local MapScene = {}",
      // the table that the method declarations below attach to.
      out += fmt::format("---@class {}{}{}\nlocal {} = {{}}\n\n", widget_class, parent.empty() ? "" : " : ", parent,
                         widget_class);
    }
    for (const ApiFunction* method : kept) {
      append_signature_lines(out, *method, doc_enum_names);
      // A method with no documented arguments is declared with "..." and so accepts any call,
      // whereas write_blizzard_api_stub gives such a function an empty parameter list.
      std::string arguments = method->Arguments.empty() ? std::string("...") : joined_argument_names(*method);
      out += fmt::format("function {}:{}({}) end\n\n", widget_class, method->Name, arguments);
      ++written;
    }
  }
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET, "  ScriptObjectMethods: {} new widget method stubs generated",
                     written);
  return out;
}

}  // namespace orvane::stub_gen
