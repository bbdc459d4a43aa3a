// The (class, field) pairs the self-field scans leave out, and the merge of their record lists.
#include "workspace/scan/self_field_pairs.hpp"

#include <string_view>
#include <utility>

namespace orvane::workspace {

namespace annotations = engine::annotations;

annotations::ClassFieldSet collect_file_name_pairs(std::span<const annotations::StubClass> stub_classes,
                                                   annotations::ClassRefs classes) {
  annotations::ClassFieldSet pairs;
  for (const auto& c : stub_classes) {
    for (const auto& field : c.fields) pairs.emplace(c.name, field.name);
  }
  for (const annotations::ClassDeclaration* c : classes) {
    for (const auto& field : c->members) {
      // A field the class inferred may be replaced by one found through `self`.
      if (!c->inferred_members.empty() && c->inferred_members.contains(field.name)) continue;
      pairs.emplace(c->name, field.name);
    }
  }
  return pairs;
}

SelfFieldClasses collect_self_field_classes(std::span<const annotations::StubClass> stub_classes,
                                            annotations::ClassRefs classes) {
  SelfFieldClasses out;
  for (const auto& c : stub_classes) out.known.insert(c.name);
  for (const annotations::ClassDeclaration* c : classes) out.known.insert(c->name);
  out.declared = collect_file_name_pairs(stub_classes, classes);
  return out;
}

std::vector<annotations::DiscoveredSelfField> append_unseen_entries(
    std::vector<annotations::DiscoveredSelfField> typed, std::span<const annotations::ExternalGlobal> funcall,
    std::vector<annotations::DiscoveredSelfField> bare) {
  annotations::ClassFieldSet seen;
  for (const auto& g : funcall) {
    // A field found from a call is a field global named after its class.
    if (const auto* field = g.kind.as<annotations::global_kind::Field>()) {
      seen.emplace(g.name, field->name);
    }
  }
  typed.reserve(typed.size() + bare.size());
  for (auto& entry : bare) {
    if (seen.contains(std::pair<std::string_view, std::string_view>(entry.class_name, entry.field_name))) continue;
    typed.push_back(std::move(entry));
  }
  return typed;
}

}  // namespace orvane::workspace
