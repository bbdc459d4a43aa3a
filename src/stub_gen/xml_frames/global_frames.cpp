// Whole-clone XML scans for the classic stubs.
#include "stub_gen/xml_frames/global_frames.hpp"

#include <algorithm>
#include <unordered_set>

#include <tbb/parallel_for.h>

#include "stub_gen/doc_patterns.hpp"
#include "stub_gen/xml_frames/global_frame_scan.hpp"
#include "stub_gen/xml_frames/template_scans.hpp"
#include "stub_gen/xml_frames/xml_files.hpp"

namespace orvane::stub_gen {

// Scans the XML files of a clone in parallel, then merges the per-file results on one thread in
// list order, so which thread finishes first does not affect who wins. Frame types keep the first
// value seen, while mixin and inheritance lists are united by merge_name_lists. The inheritance
// walk starts after that merge is complete, because a frame may inherit a template from a file
// later in the list.
void merge_name_lists(NameLists& target, NameLists&& source) {
  for (auto& [name, list] : source) {
    std::vector<std::string>& merged = target[name];
    std::unordered_set<std::string> present(merged.begin(), merged.end());
    for (std::string& entry : list) {
      if (present.insert(entry).second) merged.push_back(std::move(entry));
    }
  }
}

void collect_inherited_mixins(const std::string& name, const NameLists& mixins, const NameLists& inherits,
                              std::unordered_set<std::string>& visited, std::vector<std::string>& output) {
  // An explicit stack: template chains from a hostile clone can be arbitrarily long.
  std::vector<const std::string*> pending = {&name};
  while (!pending.empty()) {
    // The reference is to the string itself, held by the caller or by `inherits`, not to the stack
    // slot, so it stays valid after pop_back.
    const std::string& current = *pending.back();
    pending.pop_back();
    // A template reached along two paths may be pending twice, so the check belongs here and not
    // at the push.
    if (!visited.insert(current).second) continue;
    if (auto own = mixins.find(current); own != mixins.end()) {
      for (const std::string& mixin : own->second) {
        if (std::find(output.begin(), output.end(), mixin) == output.end()) output.push_back(mixin);
      }
    }
    if (auto parents = inherits.find(current); parents != inherits.end()) {
      // Pushed in reverse so that the first parent is popped first: for parents A, B the stack
      // receives B, then A, and A's ancestors are finished before B.
      for (auto parent = parents->second.rbegin(); parent != parents->second.rend(); ++parent) {
        pending.push_back(&*parent);
      }
    }
  }
}

XmlGlobalFrameScan collect_xml_global_frames(const std::filesystem::path& clone_root) {
  const XmlTemplatePatterns patterns = compile_xml_template_patterns();
  const std::vector<std::filesystem::path> files = clone_xml_files(clone_root);
  // Sized up front so that each iteration writes its own slot and needs no lock.
  std::vector<XmlGlobalFrames> per_file(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(),
                    [&](std::size_t i) { per_file[i] = scan_xml_global_frames(files[i], patterns); });
  XmlGlobalFrameScan result;
  NameLists frame_mixins;
  NameLists frame_inherits;
  for (XmlGlobalFrames& frames : per_file) {
    for (auto& [name, type] : frames.frame_types) result.frame_types.try_emplace(name, std::move(type));
    merge_name_lists(frame_mixins, std::move(frames.frame_mixins));
    merge_name_lists(frame_inherits, std::move(frames.frame_inherits));
  }
  std::unordered_set<std::string> names;
  for (const auto& [name, list] : frame_mixins) names.insert(name);
  // A frame without mixins of its own can still inherit some, so the names of both maps are
  // walked.
  for (const auto& [name, list] : frame_inherits) names.insert(name);
  for (const std::string& name : names) {
    std::unordered_set<std::string> visited;
    std::vector<std::string> output;
    collect_inherited_mixins(name, frame_mixins, frame_inherits, visited, output);
    if (!output.empty()) result.mixins.emplace(name, std::move(output));
  }
  return result;
}

ClassFieldTypes collect_xml_class_fields(const std::filesystem::path& clone_root) {
  const std::vector<std::filesystem::path> files = clone_xml_files(clone_root);
  std::vector<ClassFieldTypes> per_file(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(),
                    [&](std::size_t i) { per_file[i] = collect_template_field_types(files[i]); });
  ClassFieldTypes merged;
  for (ClassFieldTypes& file_types : per_file) {
    for (auto& [name, pairs] : file_types) {
      auto& list = merged[name];
      for (auto& pair : pairs) {
        // The first type text of a field wins, which also removes the repeats that
        // collect_template_field_types keeps within one file.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.first == pair.first; });
        if (!listed) list.push_back(std::move(pair));
      }
    }
  }
  return merged;
}

}  // namespace orvane::stub_gen
