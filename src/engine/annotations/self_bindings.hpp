// Variables of a function body that stand for an instance of a class (`setmetatable`, `---@class` locals).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/string_keys.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// How a binding was found; stored as one byte.
enum class BindingOrigin : std::uint8_t {
  SelfParameter = 0,    // a method's own `self`
  Setmetatable = 1,     // a variable that receives `setmetatable(...)`
  ClassAnnotation = 2,  // a local declared with a known `---@class`
};

// One step of a site path: a block and a statement index in it (counted from 0).
struct BindingSite {
  syntax::SyntaxNode block;
  std::uint64_t statement_index = 0;
  friend bool operator==(const BindingSite&, const BindingSite&) = default;
};
// Where a binding was made, innermost first, up to the function body block.
using SitePath = std::vector<BindingSite>;

struct SelfBinding {
  std::string class_name;  // the instance's class
  std::string name;        // the variable; empty for a constructor returned through `setmetatable`
  SitePath site;           // empty for a returned constructor and for a method's `self`
  std::optional<std::string> self_class;
  syntax::SyntaxNode body_block;
  syntax::SyntaxNode annotated_node;  // the definition whose doc comments belong to the body
  std::optional<syntax::SyntaxNode> table_node;  // the constructor that became the instance
  BindingOrigin origin = BindingOrigin::SelfParameter;
  friend bool operator==(const SelfBinding&, const SelfBinding&) = default;
};

struct PendingTable {
  syntax::SyntaxNode table;
  SitePath site;
};

// The state of one function body's walk. The creator fills the inputs and seeds `local_names`
// with the parameters; the walk updates the maps and appends to `bindings`. The maps persist
// across nested blocks.
struct BindingScanState {
  std::vector<std::pair<syntax::SyntaxNode, std::uint64_t>> block_stack;  // outermost first
  std::optional<std::string> self_class;
  const ClassNameSet& known_classes;
  AnnotatedNames annotated_names;
  const StringKeyMap<std::string>& file_index_classes;
  syntax::SyntaxNode body_block;
  syntax::SyntaxNode annotated_node;
  StringKeyMap<PendingTable> pending_tables;  // last constructor assigned to each name
  StringKeyMap<std::string> index_classes;     // names whose `__index` names a class
  StringKeySet local_names;
  std::vector<SelfBinding>& bindings;
};

// Walks a block and the blocks nested in its control-flow statements (never function bodies).
void collect_block_self_bindings(BindingScanState& state, const syntax::SyntaxNode& block);

// The single name of a call-free variable expression (`x`, not `a.b` or `f().x`).
std::optional<std::string> single_name_of_expr(const syntax::AstExpr& expr);
// The class a name expression stands for (`self` is the state's self class).
std::optional<std::string> class_of_name_expr(const BindingScanState& state, const syntax::AstExpr& expr);
// The value of a constructor's first named `__index` field.
std::optional<syntax::AstExpr> index_field_value(const syntax::SyntaxNode& table_constructor);
// The class a metatable expression gives its instances.
std::optional<std::string> metatable_class(const BindingScanState& state, const std::optional<syntax::AstExpr>& expr);
// The arguments of a plain call of `setmetatable`; none for any other call.
std::optional<std::vector<syntax::AstExpr>> setmetatable_arguments(const syntax::SyntaxNode& call);

// One assignment of `value` to `name` (global or local) in statement `index` of `block`.
void bind_assigned_value(BindingScanState& state, std::string_view name, const syntax::AstExpr& value,
                         const syntax::SyntaxNode& statement, const syntax::SyntaxNode& block, std::uint64_t index);
// `name` becomes an instance of `class_name` by a `setmetatable` call on it.
void bind_instance_name(BindingScanState& state, std::string_view name, std::optional<std::string> class_name,
                        const syntax::SyntaxNode& block, std::uint64_t index);
// Appends a binding; nothing when the class is none.
void push_self_binding(BindingScanState& state, std::string_view name, std::optional<std::string> class_name,
                       std::optional<syntax::SyntaxNode> table_node, SitePath site, BindingOrigin origin);

}  // namespace orvane::engine::annotations
