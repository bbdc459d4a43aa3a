// Locals of function bodies that hold a call result, and what each name occurrence refers to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/offset_buckets.hpp"
#include "engine/annotations/scan_node_index.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A local of a function body initialised by a single call.
struct CallLocal {
  std::string key;  // "<name>#<n>", n counting the file's call locals of that name from 1
  syntax::SyntaxNode call;
  bool reassigned = false;  // later overwritten by `name = ...` or `function name()`
};

// The function-local declaration a name occurrence refers to.
struct NameResolution {
  std::uint8_t is_call_local = 0;
  std::uint64_t index = 0;  // into `call_locals`, when `is_call_local` is 1
  friend bool operator==(const NameResolution&, const NameResolution&) = default;
};

struct FunctionLocals {
  std::vector<CallLocal> call_locals;  // in the order their statements were visited
  // Start offset of a resolved Name token to its resolution, sorted by offset.
  std::vector<std::pair<syntax::TextSize, NameResolution>> resolved_names;
  // The offsets whose last resolution is a call local, with its index, sorted: the few that
  // `call_local_at` can answer, searched without the rest.
  std::vector<std::pair<syntax::TextSize, std::uint64_t>> call_local_names;
  // Coarse indexes over the two lists, built by the walk: a lookup by offset searches a bucket.
  OffsetBuckets resolved_index;
  OffsetBuckets call_local_index;

  const NameResolution* resolution_at(syntax::TextSize name_start) const;
};

// A function definition or an assignment statement as the walk met it, in pre-order: what the
// nested declaration walk needs of the node and its ancestors, read without walking again.
struct DeclarationSite {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t node = 0;
  std::uint32_t enclosing = kNone;  // the site of the innermost enclosing function definition
  bool in_function = false;         // some ancestor is a function definition
};

// Resolves every name inside function bodies of the subtree to its function-local declaration,
// on an explicit work stack (no recursion); locals of the main chunk are not tracked.
FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node);
// The same with the tree's marks at hand: file-level subtrees without a function are skipped.
FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node, const ScanNodeIndex& marks);
// The same, also listing every function definition and assignment of the subtree in `sites`,
// but the file-level assignments with one target, which the nested walk leaves to others.
FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node, const ScanNodeIndex& marks,
                                       std::vector<DeclarationSite>& sites);

// The call local that the first name of `node` refers to, when it is never reassigned.
std::optional<std::uint64_t> call_local_at(const FunctionLocals& locals, const syntax::SyntaxNode& node);

}  // namespace orvane::engine::annotations
