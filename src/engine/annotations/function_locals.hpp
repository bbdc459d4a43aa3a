// Locals of function bodies that hold a call result, and what each name occurrence refers to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/name_position_map.hpp"
#include "engine/annotations/scan_node_index.hpp"
#include "engine/annotations/tree_walks.hpp"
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

// A function-body declaration: the names at offsets in [from, to) see it, unless a later
// declaration of the same name hides it there.
struct LocalDeclaration {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  syntax::TextSize from = 0;
  syntax::TextSize to = 0;
  // Of the declarations of the same name visible when this one was made, the innermost whose
  // scope closes after this one's.
  std::uint32_t outer = kNone;
  NameResolution resolution;
};

struct FunctionLocals {
  std::vector<CallLocal> call_locals;  // in the order their statements were visited
  // The walk records its declarations, not what each name refers to: few names are ever asked
  // about, and each ask is answered from the declarations of its name alone: the last one made
  // before it, then the ones it hid, the first still open there. That is the answer a walk
  // resolving every name in order gives (a test holds the two equal).
  std::vector<LocalDeclaration> declarations;  // in walk order, so `from` ascends per name
  core::NamePositionMap names;  // each name's id, counted from 0 in the order names were added
  std::vector<std::uint32_t> name_starts;   // per name id, where its declarations start in `by_name`
  // Declarations grouped by name, each group in walk order, with where each is seen from: an
  // ask searches its group's offsets in one run.
  struct NamedDeclaration {
    syntax::TextSize from = 0;
    std::uint32_t declaration = 0;
  };
  std::vector<NamedDeclaration> by_name;
  std::vector<std::uint8_t> call_local_names;  // per name id, 1 when some call local has the name
  const syntax::SyntaxTree* tree = nullptr;

  // What the walk finds the name to refer to: only names it reads (name references and a
  // function path's root, inside function bodies) refer to anything.
  const NameResolution* resolution_at(const NameToken& name) const;
  // The same for the name's id in `names`.
  const NameResolution* resolution_of(std::uint32_t id, const NameToken& name) const;
  // The call local a resolution names, when it is one and never reassigned.
  std::optional<std::uint64_t> unreassigned_call_local(const NameResolution& resolution) const {
    if (resolution.is_call_local != 1) return std::nullopt;
    const std::uint64_t index = resolution.index;
    if (index >= call_locals.size() || call_locals[index].reassigned) return std::nullopt;
    return index;
  }
};

// A function definition or an assignment statement as the walk met it, in pre-order: what the
// nested declaration walk needs of the node and its ancestors, read without walking again.
struct DeclarationSite {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t node = 0;
  std::uint32_t enclosing = kNone;  // the site of the innermost enclosing function definition
  bool in_function = false;         // some ancestor is a function definition
};

// The function-local declarations of the subtree, on an explicit work stack (no recursion), from
// which a name inside a function body is resolved when asked; locals of the main chunk are not tracked.
FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node);
// The same with the tree's marks at hand: file-level subtrees without a function are skipped.
FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node, const ScanNodeIndex& marks);
// The same, also listing every function definition and assignment of the subtree in `sites`,
// but the file-level assignments with one target, which the nested walk leaves to others.
FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node, const ScanNodeIndex& marks,
                                       std::vector<DeclarationSite>& sites);

// The call local that the first name of `node` refers to, when it is never reassigned.
std::optional<std::uint64_t> call_local_at(const FunctionLocals& locals, const syntax::SyntaxNode& node);
// The same with that name's text at hand (the first segment of the node's static path): a name
// no call local had is turned away before the node is read.
std::optional<std::uint64_t> call_local_at(const FunctionLocals& locals, const syntax::SyntaxNode& node,
                                           std::string_view first_name);

}  // namespace orvane::engine::annotations
