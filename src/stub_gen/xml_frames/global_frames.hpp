// Whole-clone XML scans for the classic stubs: named global frames with their
// widget types and mixins (inherited ones included), and the fields per class.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvane::stub_gen {

// Name to an ordered list of names without repeats.
using NameLists = std::unordered_map<std::string, std::vector<std::string>>;
// Class name to its (field name, type text) pairs, field names unique.
using ClassFieldTypes = std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>>;

struct XmlGlobalFrameScan {
  // Frame name to its widget type name; the first file naming a frame wins.
  std::unordered_map<std::string, std::string> frame_types;
  // Frame or template name to its own mixins, then its inherited ones.
  NameLists mixins;
};

// Appends each list of `source` to the list of the same name in `target`, leaving out names
// that list already holds.
void merge_name_lists(NameLists& target, NameLists&& source);

// Appends to `output` the mixins of `name`, then those of the templates it inherits, depth first,
// each once; `visited` ends inheritance cycles.
void collect_inherited_mixins(const std::string& name, const NameLists& mixins, const NameLists& inherits,
                              std::unordered_set<std::string>& visited, std::vector<std::string>& output);

// Both read the clone's "Interface" folder; a clone without one gives empty results.
XmlGlobalFrameScan collect_xml_global_frames(const std::filesystem::path& clone_root);
ClassFieldTypes collect_xml_class_fields(const std::filesystem::path& clone_root);

}  // namespace orvane::stub_gen
