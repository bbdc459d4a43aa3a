// Record operations on class declarations.
#include "workspace/scan/class_record_merges.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/annotations/recent_field_types.hpp"

namespace orvane::workspace {

namespace ann = engine::annotations;

ClassRecordSplit split_class_records_by_name(std::vector<ann::ClassDeclaration> records,
                                             const std::unordered_set<std::string>& names) {
  ClassRecordSplit out;
  if (names.empty()) {
    out.unmatched = std::move(records);
    return out;
  }
  for (ann::ClassDeclaration& record : records) {
    (names.contains(record.name) ? out.matched : out.unmatched).push_back(std::move(record));
  }
  return out;
}

namespace {

bool has_member(const ann::ClassDeclaration& d, const std::string& name) {
  return std::any_of(d.members.begin(), d.members.end(), [&](const ann::FieldDoc& f) { return f.name == name; });
}

template <class Set>
void copy_membership(const Set& from, Set& into, const std::string& name) {
  if (from.contains(name)) into.insert(name);
}

template <class Map>
void copy_entry_if_absent(const Map& from, Map& into, const std::string& name) {
  if (auto it = from.find(name); it != from.end()) into.try_emplace(name, it->second);
}

// Everything the source says about one member it gives the destination.
void take_member_facts(ann::ClassDeclaration& into, const ann::ClassDeclaration& from, const std::string& name) {
  copy_membership(from.declared_field_names, into.declared_field_names, name);
  copy_membership(from.annotated_members, into.annotated_members, name);
  copy_membership(from.function_members, into.function_members, name);
  copy_membership(from.untyped_members, into.untyped_members, name);
  copy_membership(from.inferred_members, into.inferred_members, name);
  copy_entry_if_absent(from.member_values, into.member_values, name);
  copy_entry_if_absent(from.field_descriptions, into.field_descriptions, name);
  copy_entry_if_absent(from.range_map, into.range_map, name);
  if (auto range = from.member_ranges.find(name); range != from.member_ranges.end() && !into.member_ranges.contains(name)) {
    // A range means nothing without the file it lies in.
    const std::filesystem::path* origin = nullptr;
    if (auto it = from.member_origins.find(name); it != from.member_origins.end()) {
      origin = &it->second;
    } else if (from.origin) {
      origin = &*from.origin;
    }
    if (origin) {
      into.member_ranges.emplace(name, range->second);
      into.member_origins.try_emplace(name, *origin);
    }
  }
}

}  // namespace

void merge_class_declaration(ann::ClassDeclaration& into, const ann::ClassDeclaration& from) {
  for (const ann::FieldDoc& field : from.members) {
    if (has_member(into, field.name)) continue;
    into.members.push_back(field);
    take_member_facts(into, from, field.name);
  }
  for (const std::string& parent : from.parents) {
    if (std::find(into.parents.begin(), into.parents.end(), parent) == into.parents.end()) into.parents.push_back(parent);
  }
  for (const auto& named : from.related_names) {
    if (std::find(into.related_names.begin(), into.related_names.end(), named) == into.related_names.end()) {
      into.related_names.push_back(named);
    }
  }
  for (const auto& [key, value] : from.text_map) into.text_map.try_emplace(key, value);
  if (!into.description && from.description) into.description = from.description;
  if (!into.origin && from.origin) into.origin = from.origin;
}

void merge_class_declarations_by_name(std::vector<ann::ClassDeclaration>& classes,
                                      std::vector<ann::ClassDeclaration> extra) {
  if (extra.empty()) return;
  std::unordered_map<std::string, std::size_t> first_by_name;
  for (std::size_t i = 0; i < classes.size(); ++i) first_by_name.try_emplace(classes[i].name, i);
  for (ann::ClassDeclaration& record : extra) {
    if (auto it = first_by_name.find(record.name); it != first_by_name.end()) {
      merge_class_declaration(classes[it->second], record);
    } else {
      first_by_name.emplace(record.name, classes.size());
      classes.push_back(std::move(record));
    }
  }
}

bool merge_self_field_into_class(ann::ClassDeclaration& into, const ann::DiscoveredSelfField& field,
                                 const std::filesystem::path& file) {
  if (has_member(into, field.field_name)) return false;
  into.members.push_back(
      ann::FieldDoc{field.field_name, ann::field_type_like_recent(into.members, field.field_type), field.visibility});
  // A typed assignment declares its field; a bare one only infers it from the value.
  if (field.inferred == 0) {
    into.annotated_members.insert(field.field_name);
  } else {
    into.inferred_members.insert(field.field_name);
  }
  into.member_ranges.try_emplace(field.field_name, field.name_range);
  into.member_origins.try_emplace(field.field_name, file);
  return true;
}

SelfFieldCandidates collect_self_field_candidates(std::span<const ann::ClassDeclaration> classes) {
  SelfFieldCandidates out;
  for (const ann::ClassDeclaration& c : classes) {
    out.class_names.insert(c.name);
    for (const ann::FieldDoc& f : c.members) out.declared_fields.emplace(c.name, f.name);
  }
  return out;
}

}  // namespace orvane::workspace
