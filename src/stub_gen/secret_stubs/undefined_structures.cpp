// Keeps the type names that the documentation uses, does not define, and the wiki transcludes.
#include "stub_gen/secret_stubs/undefined_structures.hpp"

#include <algorithm>
#include <unordered_set>

#include "stub_gen/wiki/structure_references.hpp"

namespace orvane::stub_gen {

namespace {

void add_referenced_field_types(const std::vector<ApiField>& fields, const std::unordered_set<std::string>& defined,
                                std::unordered_set<std::string>& referenced) {
  for (const ApiField& field : fields) {
    if (!defined.contains(field.Type)) referenced.insert(field.Type);
    if (field.InnerType && !defined.contains(*field.InnerType)) referenced.insert(*field.InnerType);
  }
}

}  // namespace

std::vector<std::string> collect_undefined_structure_names(const ApiDocs& docs, const TextMap& pages) {
  std::unordered_set<std::string> defined;
  for (const ApiStructure& structure : docs.structures) defined.insert(structure.Name);
  std::unordered_set<std::string> referenced;
  for (const ApiStructure& structure : docs.structures) add_referenced_field_types(structure.Fields, defined, referenced);
  for (const ApiEvent& event : docs.events) add_referenced_field_types(event.Payload, defined, referenced);
  for (const ApiScriptObject& object : docs.script_objects) {
    for (const ApiFunction& method : object.methods) {
      add_referenced_field_types(method.Arguments, defined, referenced);
      add_referenced_field_types(method.Returns, defined, referenced);
    }
  }
  for (const ApiFunction& function : docs.functions) {
    add_referenced_field_types(function.Arguments, defined, referenced);
    add_referenced_field_types(function.Returns, defined, referenced);
  }
  std::vector<std::string> names;
  for (const std::string& name : wiki_structure_references(pages)) {
    if (referenced.contains(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvane::stub_gen
