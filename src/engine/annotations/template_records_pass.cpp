// The scan's last phase: members defined on function-body locals leave `globals` as templates and
// are copied under the members that received those locals.
#include <cstddef>
#include <cstdint>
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
  std::vector<ExternalGlobal>& globals = state.globals;
  // One walk over the list tells the templates and the records that may receive them; the
  // passes below read only those. Most records hold no working facts, so no label.
  std::vector<std::uint32_t> templates;
  std::vector<std::uint32_t> receivers;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    const ExternalGlobal& record = globals[i];
    if (!record.working_box.allocated()) continue;
    if (records_pass_is_template(record)) {
      templates.push_back(static_cast<std::uint32_t>(i));
    } else if (record.working().value_source_label) {
      receivers.push_back(static_cast<std::uint32_t>(i));
    }
  }
  if (templates.empty()) return;
  // Sized once from the count: a group per template at most, and a budget per group at most.
  expansion.templates.reserve(templates.size());
  for (const std::uint32_t i : templates) {
    const ExternalGlobal& record = globals[i];
    const TemplateKeyView key = template_key(record.source_path, *record.working().owner_label);
    // One hashed search finds the group or makes it. A local's members mostly come in a few:
    // a new group has room for two, so the second does not move the first.
    const auto [group, made] = expansion.templates.try_emplace(key);
    if (made) group->second.reserve(2);
    group->second.push_back(&record);
  }
  expansion.expansion_counts.reserve(expansion.templates.size());

  // Copies are made first, while every template is still in place (the groups point into the
  // list); then the list is rebuilt at its final size, each copy behind its receiver. The scan
  // would move every record once anyway to trim the list's spare room: this is that move.
  std::vector<ExternalGlobal> copies;
  // Most templates are received once: room for that many copies saves the list's regrowths,
  // each of which moves every copy made so far.
  copies.reserve(templates.size());
  struct Insert {
    std::size_t receiver;  // index in the list
    std::size_t end;       // end of the receiver's copies in `copies`
  };
  std::vector<Insert> inserts;
  for (const std::uint32_t i : receivers) {
    const ExternalGlobal& record = globals[i];
    const std::size_t before = copies.size();
    expand_member_templates(expansion, record, template_key(record.source_path, *record.working().value_source_label), copies);
    if (copies.size() != before) inserts.push_back({i, copies.size()});
  }
  expansion = {};

  std::vector<ExternalGlobal> rebuilt;
  rebuilt.reserve(globals.size() - templates.size() + copies.size());
  std::size_t next_template = 0;
  std::size_t next_insert = 0;
  std::size_t next_copy = 0;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (next_template < templates.size() && templates[next_template] == i) {
      ++next_template;
      continue;
    }
    rebuilt.push_back(std::move(globals[i]));
    if (next_insert < inserts.size() && inserts[next_insert].receiver == i) {
      for (; next_copy < inserts[next_insert].end; ++next_copy) rebuilt.push_back(std::move(copies[next_copy]));
      ++next_insert;
    }
  }
  globals = std::move(rebuilt);
}

}  // namespace orvane::engine::annotations
