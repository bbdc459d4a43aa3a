// Globals created by calls of registered creator functions, and member records of dotted paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/string_keys.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Plain name of a function that creates a named global, to the 1-based position of the
// string argument that names it. Empty switches the rule off.
using GlobalCreators = StringKeyMap<std::uint64_t>;

// The global a creator call names (`CreateFrame("Frame", "MyFrame")`), or none.
std::optional<std::string> created_global_name(const syntax::SyntaxNode& call, const GlobalCreators& creators);

// One record per creator call below the node, function bodies included, in pre-order.
std::vector<ExternalGlobal> scan_call_created_globals(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                      const GlobalCreators& creators,
                                                      const SharedPath& source_path);
// The same over the given call nodes (every call of the subtree, by node index in any order),
// in a list with room for `room` more records past them.
std::vector<ExternalGlobal> scan_call_created_globals(const syntax::SyntaxTree& tree,
                                                      std::span<const std::uint32_t> calls,
                                                      const GlobalCreators& creators,
                                                      const SharedPath& source_path, std::size_t room = 0);

// The member record of `a.b.c = v` (segments a, b, c; two or more) on the global `a`, without a value kind.
ExternalGlobal new_path_member_record(std::span<const std::string> segments, const syntax::SyntaxTree& tree,
                                      std::uint32_t statement, std::uint32_t target, bool in_function_body,
                                      SharedPath source_path);

}  // namespace orvane::engine::annotations
