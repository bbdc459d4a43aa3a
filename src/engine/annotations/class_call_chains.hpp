// Call chains of class discovery: which naming function a chain calls and with which class
// name, the head of a chain, and the calls placed as values in table constructors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "syntax/ast.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Dotted function path -> 1-based position of its class-name argument.
using NameParamMap = std::unordered_map<std::string, ArgPosition>;

// A call found in a file that may create a class.
struct DefclassCandidate {
  // The assignment whose sole value the call is: its single-name target holds the class. Read
  // only for the few calls that do define a class.
  std::optional<syntax::Statement> assignment;
  syntax::SyntaxNode call;
};

// The keys of a path-keyed map grouped by last segment, so each call costs one lookup. A
// call path matches a key equal to it, or a key whose last segment ends the path after a
// "."; the exact key wins, else the longest key, ties to the greater in byte order.
template <class Value>
class LeafKeys {
 public:
  using Map = std::unordered_map<std::string, Value>;
  using Entry = std::pair<const std::string, Value>;

  explicit LeafKeys(const Map& map) : map_(&map) {
    by_path_.reserve(map.size());
    for (const Entry& entry : map) {
      by_path_.emplace(entry.first, &entry);
      const Entry*& best = best_by_leaf_[last_path_part(entry.first)];
      if (!best || better_key(entry.first, best->first)) best = &entry;
    }
  }
  bool empty() const { return map_->empty(); }
  // False when no key ends in `leaf`: then no call whose path ends in that segment matches.
  bool has_leaf(std::string_view leaf) const { return best_by_leaf_.contains(leaf); }
  // The chosen entry for a call path, or nullptr.
  const Entry* match(std::string_view call_path) const {
    if (auto exact = by_path_.find(call_path); exact != by_path_.end()) return exact->second;
    const std::size_t dot = call_path.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    return best_with_leaf(call_path.substr(dot + 1));
  }
  // The chosen entry among the keys whose last segment is `leaf`, or nullptr.
  const Entry* best_with_leaf(std::string_view leaf) const {
    const auto found = best_by_leaf_.find(leaf);
    return found == best_by_leaf_.end() ? nullptr : found->second;
  }

 private:
  static std::string_view last_path_part(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
  }
  static bool better_key(const std::string& candidate, const std::string& current) {
    if (candidate.size() != current.size()) return candidate.size() > current.size();
    return candidate > current;
  }
  const Map* map_;
  std::unordered_map<std::string_view, const Entry*> by_path_;  // views of the map's keys
  std::unordered_map<std::string_view, const Entry*> best_by_leaf_;
};
using NamingKeys = LeafKeys<ArgPosition>;

struct BuiltClassName {
  std::string name;
  std::string path;  // the matched key
  syntax::TextRange range;  // of the name argument
};

// The class name the outermost matching call of the chain passes at its naming position.
// A callee without path segments, or a match whose argument is not a string literal, ends
// the search; inner calls are tried only when the outer one matches no key.
std::optional<BuiltClassName> find_built_class_name(const syntax::SyntaxNode& call, const NamingKeys& keys);

// The buffers a chain matcher spells a link's path in, kept by a caller that matches many calls.
struct ChainMatchScratch {
  std::vector<std::string_view> segments;
  std::string joined;
};
std::optional<BuiltClassName> find_built_class_name(const syntax::SyntaxNode& call, const NamingKeys& keys,
                                                    ChainMatchScratch& scratch);
std::optional<std::pair<std::string, std::string>> match_built_name_call(const syntax::SyntaxNode& call,
                                                                         const NamingKeys& keys);

// The one call a statement offers: a call statement, or the sole value of an assignment.
std::optional<syntax::SyntaxNode> statement_call(const syntax::Statement& statement);

// The built-name matches of a file's statements, found once and read by each scan that needs
// them (built-name application, and class discovery for the classes its fields hold): per
// statement whose `statement_call` names a class, in statement order.
struct BuiltNameCall {
  std::size_t statement;  // position in the statement list
  syntax::SyntaxNode call;
  BuiltClassName found;
};
struct BuiltNameCalls {
  const NameParamMap* keys = nullptr;  // the map matched against
  std::vector<BuiltNameCall> matches;
  // Whether the matches stand for a match against `map`: the same map, or one equal to it.
  bool matched_against(const NameParamMap& map) const { return keys == &map || (keys && *keys == map); }
};
BuiltNameCalls match_built_name_calls(const std::vector<syntax::Statement>& statements, const NameParamMap& keys);

// The first two path segments of the innermost call of the chain.
std::optional<std::pair<std::string, std::string>> innermost_call_head(const syntax::SyntaxNode& call);

// Appends every call that is a field value of the constructor or of constructors nested in
// it, depth first in source order.
void collect_table_field_calls(const syntax::SyntaxNode& table, std::vector<DefclassCandidate>& out);

// Segments joined with ".".
std::string join_path_segments(const std::vector<std::string>& segments);
// The same into `out`, whose buffer a walk reuses from call to call.
void join_path_segments(const std::vector<std::string_view>& segments, std::string& out);

// The last segment of a callee's static path when a direct name token gives it, read without
// building the path; nullopt when only the whole path tells (bracket keys, a later access).
std::optional<std::string_view> plain_last_segment(const syntax::SyntaxNode& callee);

// The callee of a call (the call itself for a method call), and the first call among a
// callee's direct children, which continues the chain.
std::optional<syntax::SyntaxNode> call_callee(const syntax::SyntaxNode& call);
std::optional<syntax::SyntaxNode> inner_chain_call(const syntax::SyntaxNode& callee);

// Both of a chain link's callee in one pass over its children: `plain_last_segment` and
// `inner_chain_call`; and whether the callee's static path is that last segment alone (one
// name token, no access child), as for a method called on a call's result, so a matcher
// needs no path.
struct ChainLink {
  std::optional<std::string_view> leaf;
  std::optional<syntax::SyntaxNode> inner;
  bool leaf_is_path = false;
};
ChainLink chain_link(const syntax::SyntaxNode& callee);

}  // namespace orvane::engine::annotations
