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
  // For a path asked of several lists: its key made once.
  bool contains_key(const std::string& path_key) const { return keys_.contains(path_key); }
  bool empty() const noexcept { return keys_.empty(); }
  std::size_t size() const noexcept { return keys_.size(); }
  void merge(FactList&& other);
  // Length-prefixed segments: no two paths share a key.
  static std::string key(const std::vector<std::string>& path);

 private:
  std::unordered_set<std::string> keys_;
};

// A subtree (a guarded block, the right side of an `and`) whose accesses are guarded when
// their path is one of the facts.
struct GuardRegion {
  std::uint32_t root;
  FactList facts;
};
using GuardRegions = std::vector<GuardRegion>;

// The guarded field-name offsets of the whole tree.
GuardedOffsets guarded_field_offsets(const syntax::SyntaxTree& tree);

// Adds the guarded offsets and facts that the expression provides, and the regions its
// `and`/`or` right sides are guarded in; `in_condition`: a bare variable counts as tested.
void collect_guarded_accesses(const syntax::SyntaxNode& expr, bool in_condition, GuardedOffsets& guarded,
                              FactList& facts, GuardRegions& regions);
// Marks the chain's field names and adds its prefixes (length 2 up) as facts.
void mark_tested_access(const syntax::SyntaxNode& var, GuardedOffsets& guarded, FactList& facts);
// Marks the field names of the accesses inside each region whose path equals one of its
// facts, in one walk over nested regions: a node is visited once however many hold it.
void mark_accesses_in_regions(const syntax::SyntaxTree& tree, const GuardRegions& regions, GuardedOffsets& guarded);
// The start of the first name after the first `.` or `:` of an access node.
std::optional<std::uint32_t> field_name_offset(const syntax::SyntaxNode& access);

}  // namespace orvane::engine::diagnostics
