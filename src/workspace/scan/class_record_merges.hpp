// Record operations on class declarations: splitting by name, merging namesakes, and adding
// fields discovered through `self`.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/annotations/statement_annotations.hpp"

namespace orvane::workspace {

struct ClassRecordSplit {
  std::vector<engine::annotations::ClassDeclaration> unmatched;  // name not in the set
  std::vector<engine::annotations::ClassDeclaration> matched;    // name in the set
};

// Each record, in input order, goes to `matched` when `names` holds its name exactly.
ClassRecordSplit split_class_records_by_name(std::vector<engine::annotations::ClassDeclaration> records,
                                             const std::unordered_set<std::string>& names);

// Refines `into` with what `from` adds: members (with their ranges, origins and kinds),
// parents and named parent lists `into` lacks, text-map keys it lacks, and the description
// and origin when it has none. What `into` already says always wins.
void merge_class_declaration(engine::annotations::ClassDeclaration& into,
                             const engine::annotations::ClassDeclaration& from);

// Merges every record of `extra`, in order, into the first class of `classes` with its name;
// a record whose name has no class yet is appended (and later namesakes merge into it).
void merge_class_declarations_by_name(std::vector<engine::annotations::ClassDeclaration>& classes,
                                      std::vector<engine::annotations::ClassDeclaration> extra);

// Adds the field to the class unless the class already has a member of that name (declared
// members win). `file` is where the field was found. True when the class gained the field.
bool merge_self_field_into_class(engine::annotations::ClassDeclaration& into,
                                 const engine::annotations::DiscoveredSelfField& field,
                                 const std::filesystem::path& file);

// What the self-field scans look for: the classes' names, and the (class, member) pairs the
// classes already declare, which the call and bare scans leave out.
struct SelfFieldCandidates {
  engine::annotations::ClassNameSet class_names;
  engine::annotations::ClassFieldSet declared_fields;
  bool empty() const { return class_names.empty(); }
};

SelfFieldCandidates collect_self_field_candidates(std::span<const engine::annotations::ClassDeclaration> classes);

}  // namespace orvane::workspace
