// Field names that a condition tests for existence (`if t.b then`, `a.b and a.b.c`,
// `x.y == nil`): reads of them are not reported as undefined fields.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

using GuardedOffsets = std::unordered_set<std::uint32_t>;

// Static access paths (two segments or more) known to hold a value inside some region.
// Only membership is ever asked, so a set; merging moves the smaller into the larger, so
// a long `and` chain stays near linear.
class FactList {
 public:
  void add(const std::vector<std::string>& path) { keys_.insert(key(path)); }
  bool contains(const std::vector<std::string>& path) const { return keys_.contains(key(path)); }
  bool empty() const noexcept { return keys_.empty(); }
  std::size_t size() const noexcept { return keys_.size(); }
  void merge(FactList&& other);

 private:
  // Length-prefixed segments: no two paths share a key.
  static std::string key(const std::vector<std::string>& path);
  std::unordered_set<std::string> keys_;
};

// The guarded field-name offsets of the whole tree.
GuardedOffsets guarded_field_offsets(const syntax::SyntaxTree& tree);

// Adds the guarded offsets and facts that the expression provides; `in_condition`: a bare
// variable counts as tested.
void collect_guarded_accesses(const syntax::SyntaxNode& expr, bool in_condition, GuardedOffsets& guarded,
                              FactList& facts);
// Marks the chain's field names and adds its prefixes (length 2 up) as facts.
void mark_tested_access(const syntax::SyntaxNode& var, GuardedOffsets& guarded, FactList& facts);
// Marks the field names of the accesses inside the node whose path equals a fact.
void mark_accesses_matching_facts(const syntax::SyntaxNode& node, const FactList& facts, GuardedOffsets& guarded);
// The start of the first name after the first `.` or `:` of an access node.
std::optional<std::uint32_t> field_name_offset(const syntax::SyntaxNode& access);

}  // namespace orvane::engine::diagnostics
