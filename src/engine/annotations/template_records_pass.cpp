// The scan's last phase: members defined on function-body locals leave `globals` as templates and
// are copied under the members that received those locals.
#include <utility>
#include <vector>

#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/template_expansion.hpp"

namespace orvane::engine::annotations {

namespace {

// Owner labels of function-body locals carry "#" (name#n); those of file-level locals never do.
bool records_pass_is_template(const ExternalGlobal& record) {
  return record.owner_label && record.owner_label->find('#') != std::string::npos;
}

}  // namespace

void run_template_records_pass(ScanState& state) {
  TemplateExpansion expansion;  // no drop rule: every copy keeps its declared types
  for (const ExternalGlobal& record : state.globals) {
    if (!records_pass_is_template(record)) continue;
    const TemplateKeyView key = template_key(record.source_path, *record.owner_label);
    auto group = expansion.templates.find(key);
    if (group == expansion.templates.end()) {
      group = expansion.templates.emplace(TemplateKey::of(key), std::vector<const ExternalGlobal*>{}).first;
    }
    group->second.push_back(&record);
  }
  if (expansion.templates.empty()) return;

  std::vector<ExternalGlobal> result;
  result.reserve(state.globals.size());
  for (ExternalGlobal& record : state.globals) {
    if (records_pass_is_template(record)) continue;
    // Without a drop rule the final copy is the record itself, and the old list is dropped
    // below, so the record moves into the place kept for it before its expansions.
    const std::size_t slot = result.size();
    result.emplace_back();
    if (record.value_source_label) {
      expand_member_templates(expansion, record, template_key(record.source_path, *record.value_source_label),
                              result);
    }
    result[slot] = std::move(record);
  }
  expansion = {};
  state.globals = std::move(result);
}

}  // namespace orvane::engine::annotations
