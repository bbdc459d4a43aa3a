// FrameXMLUtilities.lua: a block per utility table or mixin that no other stub defines.
#include "stub_gen/framexml/utilities_stub.hpp"

#include <algorithm>
#include <string_view>

#include "platform/log.hpp"

namespace orvane::stub_gen {

namespace {

constexpr std::string_view FRAMEXML_UTILITIES_LOG_TARGET = "orvane_stub_gen::stub_gen::framexml";

std::string joined_params(const std::vector<std::string>& params) {
  std::string text;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) text += ", ";
    text += params[i];
  }
  return text;
}

// The parameters of the mixin's `:Init`, which the factory passes its arguments on to.
std::string factory_params(const UtilityTables& utilities, const std::string& mixin) {
  // The lookup covers the full set of tables, including those the writer skips as already defined.
  // Only a colon `Init` counts; without one the factory is declared with "..." so that it accepts
  // whatever is passed.
  if (auto entry = utilities.find(mixin); entry != utilities.end()) {
    for (const UtilityMethod& method : entry->second.methods) {
      if (method.is_colon && method.name == "Init") return joined_params(method.params);
    }
  }
  return "...";
}

}  // namespace

FrameXmlUtilitiesStub write_framexml_utilities(const UtilityTables& utilities, const NameSet& defined_names) {
  FrameXmlUtilitiesStub result;
  std::string& out = result.text;
  out =
      "---@meta _\n-- FrameXML utility tables and mixins (auto-generated from wow-ui-source)\n"
      "-- For type-refined versions, add an override in stubs/overrides/.\n\n";
  std::size_t count = 0;
  // The map's order is byte order already.
  for (const auto& [name, table] : utilities) {
    // A table defined elsewhere is skipped as a whole: its methods and factories are not written
    // and its name is not declared.
    if (defined_names.contains(name)) continue;
    // Bases need a class line to be named on, and colon methods need a class for their receiver. A
    // table with only dot functions and no bases stays a plain table.
    if (!table.bases.empty()) {
      out += "---@class " + name + " : " + joined_params(table.bases) + "\n";
    } else if (table.has_colon_methods) {
      out += "---@class " + name + "\n";
    }
    // Lua can define `Foo.Bar` only on an existing table, so the assignment has to come before the
    // functions. It also gives the class line above a value to attach to.
    if (!table.methods.empty() || !table.factories.empty() || table.has_colon_methods || !table.bases.empty()) {
      out += name + " = {}\n";
    }
    std::vector<const UtilityMethod*> methods;
    for (const UtilityMethod& method : table.methods) methods.push_back(&method);
    // The table is const, so pointers are sorted instead. Stability keeps a dot and a colon method
    // of the same name in their scanned order.
    std::stable_sort(methods.begin(), methods.end(),
                     [](const UtilityMethod* a, const UtilityMethod* b) { return a->name < b->name; });
    for (const UtilityMethod* method : methods) {
      out += "function " + name + (method->is_colon ? ":" : ".") + method->name + "(" + joined_params(method->params) +
             ") end\n";
    }
    std::vector<const UtilityFactory*> factories;
    for (const UtilityFactory& factory : table.factories) factories.push_back(&factory);
    std::stable_sort(factories.begin(), factories.end(),
                     [](const UtilityFactory* a, const UtilityFactory* b) { return a->field < b->field; });
    for (const UtilityFactory* factory : factories) {
      // Factories are checked one by one under their dotted name, since another stub may define
      // `Foo.Create` without defining `Foo`.
      if (defined_names.contains(name + "." + factory->field)) continue;
      out += "---@return " + factory->mixin + "\n";
      out += "function " + name + "." + factory->field + "(" + factory_params(utilities, factory->mixin) + ") end\n";
    }
    out += "\n";
    result.declared_names.insert(name);
    ++count;
  }
  platform::log_info(FRAMEXML_UTILITIES_LOG_TARGET, "  FrameXMLUtilities: {} utility tables/mixins generated", count);
  return result;
}

}  // namespace orvane::stub_gen
