// FrameXMLTemplates.lua: the XML templates of every branch merged into one class each, and the
// fields that the templates' OnLoad handlers put on their frames.
#include "stub_gen/xml_frames/templates.hpp"

#include <algorithm>
#include <unordered_map>

#include <tbb/parallel_for.h>

#include "engine/xml_scan/frames/scan_xml_file.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/xml_frames/template_class.hpp"
#include "stub_gen/xml_frames/template_scans.hpp"
#include "stub_gen/xml_frames/xml_files.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;
namespace ann = engine::annotations;

namespace {

// Collects templates branch by branch, scanning a branch's files in parallel but merging their
// records one by one in sorted file order, so the earliest branch and file take precedence. The
// same pass records the OnLoad handlers of each template. The Lua files are searched only after
// the XML of the last branch is merged, because the set of wanted functions must be complete by
// then. Class names are sorted before writing, which keeps hash map order out of the text.
struct OnLoadInfo {
  // These are field names already and go straight into the runtime fields; the handlers in the
  // next two lists must first be found in Lua files.
  std::vector<std::string> script_self_fields;
  std::vector<std::string> onload_functions;
  // Looked up as `Parent:Method` for each entry of `parents`, while the functions above are looked
  // up by their bare name.
  std::vector<std::string> onload_methods;
  // Taken as declared, including names that the merged class leaves out.
  std::vector<std::string> parents;
};

void append_new_names(std::vector<std::string>& list, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  }
}

// Sorted component by component, so that "A/B.xml" comes before "A-B.xml" as a walk lists it.
void sort_by_components(std::vector<fs::path>& files) { std::sort(files.begin(), files.end()); }

void merge_template_record(TemplateRecord& record, const NameSet& known_classes,
                           std::unordered_map<std::string, TemplateClass>& classes) {
  const ann::ClassDeclaration& declaration = record.declaration;
  // Such a class gets no output here, yet its name and OnLoad handlers were already recorded by
  // the caller.
  if (known_classes.contains(declaration.name)) return;
  if (!declaration.parents.empty() && declaration.parents.front() == "Font") return;
  auto [entry, created] = classes.try_emplace(declaration.name);
  TemplateClass& merged = entry->second;
  // Only the record that creates the class gives its link, so a template present in several
  // branches links to the first.
  if (created) merged.source_link = std::move(record.source_link);
  for (const std::string& parent : declaration.parents) {
    // A class naming itself as parent would be its own ancestor in the annotations.
    if (parent == declaration.name || !engine::xml_scan::is_lua_identifier(parent)) continue;
    if (std::find(merged.parents.begin(), merged.parents.end(), parent) != merged.parents.end()) continue;
    merged.parents.push_back(parent);
  }
  for (const ann::FieldDoc& field : declaration.members) {
    const std::string_view name = field.name;
    if (!engine::xml_scan::is_lua_identifier(name)) continue;
    const bool listed = std::any_of(merged.fields.begin(), merged.fields.end(),
                                    [&](const auto& existing) { return existing.first == name; });
    if (listed) continue;
    // A field whose type is pruned to nothing is not listed, so a later record with a type that
    // can be spelled may still supply it.
    if (std::optional<ann::AnnotationType> pruned = prune_annotation_type(field.typ)) {
      merged.fields.emplace_back(std::string(name), std::move(*pruned));
    }
  }
}

std::map<std::string, std::vector<std::string>, std::less<>> runtime_fields_of(
    const std::vector<std::pair<std::string, fs::path>>& branches,
    const std::map<std::string, OnLoadInfo, std::less<>>& onload_info) {
  std::set<std::string> wanted;
  for (const auto& [name, info] : onload_info) {
    wanted.insert(info.onload_functions.begin(), info.onload_functions.end());
    for (const std::string& method : info.onload_methods) {
      // The declaration does not say which parent defines the method, so each is tried: parents
      // `A`, `B` with method `Init` want `A:Init` and `B:Init`.
      for (const std::string& parent : info.parents) wanted.insert(parent + ":" + method);
    }
  }
  std::unordered_map<std::string, std::vector<std::string>> function_fields;
  if (!wanted.empty()) {
    const platform::Regex function_def(LUA_FUNCTION_KEY_PATTERN);
    std::vector<fs::path> files;
    for (const auto& [branch, root] : branches) {
      std::error_code error;
      if (fs::is_directory(root / "Interface", error)) collect_lua_files(root / "Interface", files);
    }
    // Files of all branches are sorted together by full path, so the field order follows the
    // checkout folders and not the order of `branches`.
    sort_by_components(files);
    std::vector<FunctionFields> per_file(files.size());
    tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) {
      per_file[i] = scan_lua_function_fields(files[i], function_def, wanted);
    });
    for (FunctionFields& file_fields : per_file) {
      // Definitions of one key are united across files and branches: `a, b` in one and `b, c` in a
      // later one give `a, b, c`.
      for (auto& [key, fields] : file_fields) append_new_names(function_fields[key], fields);
    }
  }
  std::map<std::string, std::vector<std::string>, std::less<>> runtime_fields;
  for (const auto& [name, info] : onload_info) {
    std::vector<std::string> fields = info.script_self_fields;
    auto add_from = [&](const std::string& key) {
      // A handler that no Lua file defines adds nothing, and `find` avoids creating an empty entry
      // for it.
      if (auto found = function_fields.find(key); found != function_fields.end()) append_new_names(fields, found->second);
    };
    for (const std::string& function : info.onload_functions) add_from(function);
    for (const std::string& method : info.onload_methods) {
      for (const std::string& parent : info.parents) add_from(parent + ":" + method);
    }
    // Templates left without fields have no entry, so a reader of the map must expect a missing
    // name.
    if (!fields.empty()) runtime_fields.emplace(name, std::move(fields));
  }
  return runtime_fields;
}

}  // namespace

FrameXmlTemplates generate_framexml_templates(const std::vector<std::pair<std::string, fs::path>>& branches,
                                              const NameSet& known_classes) {
  NameSet all_template_names;
  std::map<std::string, OnLoadInfo, std::less<>> onload_info;
  std::unordered_map<std::string, TemplateClass> classes;
  for (const auto& [branch, root] : branches) {
    std::vector<fs::path> files = clone_xml_files(root);
    sort_by_components(files);
    std::vector<std::vector<TemplateRecord>> per_file(files.size());
    tbb::parallel_for(std::size_t{0}, files.size(), [&, &branch = branch, &root = root](std::size_t i) {
      per_file[i] = scan_template_file(files[i], root, branch);
    });
    for (std::vector<TemplateRecord>& records : per_file) {
      for (TemplateRecord& record : records) {
        const ann::ClassDeclaration& declaration = record.declaration;
        // Counted before any template is skipped, so `found` can exceed `emitted`; a name met in
        // several branches counts once.
        all_template_names.insert(declaration.name);
        const auto& functions = declaration.name_list_a.vector();
        const auto& methods = declaration.name_list_b.vector();
        const auto& self_fields = declaration.name_list_c.vector();
        if (!functions.empty() || !methods.empty() || !self_fields.empty()) {
          // Gathered apart from the class merge, which returns early for known classes and fonts,
          // so their runtime fields are still reported.
          OnLoadInfo& info = onload_info[declaration.name];
          append_new_names(info.script_self_fields, self_fields);
          append_new_names(info.onload_functions, functions);
          append_new_names(info.onload_methods, methods);
          append_new_names(info.parents, declaration.parents);
        }
        merge_template_record(record, known_classes, classes);
      }
    }
  }

  std::vector<std::string> names;
  names.reserve(classes.size());
  for (const auto& [name, merged] : classes) names.push_back(name);
  std::sort(names.begin(), names.end());
  NameSet reserved_names = known_classes;
  // Every template name is reserved before the first class is written; otherwise a nested class
  // could take the name of a template that comes later in the list.
  reserved_names.insert(names.begin(), names.end());
  std::vector<std::string> lines = {
      "---@meta _", "-- FrameXML templates missing from the vendor annotations (auto-generated from wow-ui-source XML)",
      ""};
  for (const std::string& name : names) {
    const TemplateClass& merged = classes.at(name);
    lines.push_back("---[Source](" + merged.source_link + ")");
    emit_template_class(lines, name, merged.parents, merged.fields, reserved_names);
  }

  FrameXmlTemplates result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Newlines go between lines only, but the last line is an empty one with or without classes,
    // so the text ends with a newline.
    if (i > 0) result.text += '\n';
    result.text += lines[i];
  }
  result.found = all_template_names.size();
  result.emitted = classes.size();
  result.runtime_fields = runtime_fields_of(branches, onload_info);
  return result;
}

}  // namespace orvane::stub_gen
