// The scan's last phase: members defined on function-body locals leave `globals` as templates and
// are copied under the members that received those locals.
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/template_expansion.hpp"

namespace orvane::engine::annotations {

namespace {

// Owner labels of function-body locals carry "#" (name#n); those of file-level locals never do.
bool records_pass_is_template(const ExternalGlobal& record) {
  return record.working().owner_label && record.working().owner_label->find('#') != std::string::npos;
}

}  // namespace

void run_template_records_pass(ScanState& state) {
  TemplateExpansion expansion;  // no drop rule: every copy keeps its declared types
  for (const ExternalGlobal& record : state.globals) {
    if (!records_pass_is_template(record)) continue;
    const TemplateKeyView key = template_key(record.source_path, *record.working().owner_label);
    auto group = expansion.templates.find(key);
    if (group == expansion.templates.end()) {
      group = expansion.templates.emplace(TemplateKey::of(key), std::vector<const ExternalGlobal*>{}).first;
    }
    group->second.push_back(&record);
  }
  if (expansion.templates.empty()) return;

  // Copies are made first, while every template is still in place (the groups point into the
  // list); then the list is mended in place rather than moved into a second list: templates are
  // closed up front to back, and the copies go in back to front behind their receivers.
  std::vector<ExternalGlobal>& globals = state.globals;
  std::vector<ExternalGlobal> copies;
  struct Insert {
    std::size_t receiver;  // index in the list before it is closed up, then after
    std::size_t end;       // end of the receiver's copies in `copies`
  };
  std::vector<Insert> inserts;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    const ExternalGlobal& record = globals[i];
    if (!record.working().value_source_label || records_pass_is_template(record)) continue;
    const std::size_t before = copies.size();
    expand_member_templates(expansion, record, template_key(record.source_path, *record.working().value_source_label), copies);
    if (copies.size() != before) inserts.push_back({i, copies.size()});
  }
  expansion = {};

  std::size_t kept = 0;
  std::size_t next_insert = 0;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (records_pass_is_template(globals[i])) continue;
    if (next_insert < inserts.size() && inserts[next_insert].receiver == i) inserts[next_insert++].receiver = kept;
    if (kept != i) globals[kept] = std::move(globals[i]);
    ++kept;
  }
  globals.resize(kept + copies.size());

  // Back to front every write lands at or behind the record it takes, so nothing is overwritten
  // before it has moved.
  std::size_t from = kept;
  std::size_t to = globals.size();
  std::size_t copy_end = copies.size();
  for (auto insert = inserts.rbegin(); insert != inserts.rend(); ++insert) {
    while (from > insert->receiver + 1) globals[--to] = std::move(globals[--from]);
    const std::size_t copy_begin = std::next(insert) == inserts.rend() ? 0 : std::next(insert)->end;
    while (copy_end > copy_begin) globals[--to] = std::move(copies[--copy_end]);
  }
}

}  // namespace orvane::engine::annotations
