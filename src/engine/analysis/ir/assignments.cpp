// Assignment statements: targets, values, `_G` names and plain-name targets (field
// and dynamic-key targets: field_targets.cpp).
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/assignment_targets.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lower_access.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/table_merging.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/node_reads.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The kinds an assignment target can be built from. The target loops, the key walk and the descent
// to a prefix share this test, so a kind added here changes what counts as a target as well as how
// far a chain is followed.
bool is_name_or_access_kind(SyntaxKind kind) {
  return kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::MethodCall ||
         kind == SyntaxKind::BracketAccess;
}

// For a chain such as `a.b.c` this steps one link inward, to the node the access is made on.
// Tokens are skipped; a node with no such child gives nothing.
std::optional<SyntaxNode> first_access_child(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_node() && is_name_or_access_kind(child.kind())) return child.as_node();
  return std::nullopt;
}

// The nodes still to look at; a target's chain is nearly always short enough to stay inline.
class TargetNodeStack {
 public:
  // Once a node has spilled, later pushes spill too until the vector drains, even if inline slots
  // are free. That keeps last-in, first-out order: with eight nodes inline, the ninth goes to the
  // vector and is popped before inline slot 7.
  void push(const SyntaxNode& node) {
    if (inline_count_ < inline_.size() && spilled_.empty())
      inline_[inline_count_++] = node;
    else
      spilled_.push_back(node);
  }
  bool empty() const { return inline_count_ == 0 && spilled_.empty(); }
  SyntaxNode pop() {
    if (!spilled_.empty()) {
      const SyntaxNode node = spilled_.back();
      spilled_.pop_back();
      return node;
    }
    // The caller must check empty() first: with no nodes left, the count would wrap below zero and
    // index out of the array.
    return inline_[--inline_count_];
  }

 private:
  std::array<SyntaxNode, 8> inline_{};
  std::size_t inline_count_ = 0;
  std::vector<SyntaxNode> spilled_;
};

// The bracket keys inside a target, outermost first, lowered and noted with their ranges.
void lower_target_keys(AnalysisContext& ctx, const SyntaxNode& target, ScopeIndex scope) {
  // A target without a `[` in its text has no bracket key: most are plain names and fields.
  if (target.text().find('[') == std::string_view::npos) return;
  TargetNodeStack stack;
  stack.push(target);
  while (!stack.empty()) {
    // For `t[i][j]` the outer access comes off first, so `j` is lowered while its prefix `t[i]`
    // waits on the stack; `i` follows when that prefix is popped.
    const SyntaxNode node = stack.pop();
    if (!is_name_or_access_kind(node.kind())) continue;
    bool bracket = false;
    for (const syntax::SyntaxElement child : node.children()) {
      if (child.is_token()) {
        // The flag separates the key from the prefix. A prefix stands before the `[` and is
        // pushed; the node after it is the key, even when it is itself a name that would otherwise
        // pass for part of the chain.
        if (child.kind() == SyntaxKind::LeftSquareBracket) bracket = true;
        continue;
      }
      const SyntaxNode child_node = child.as_node();
      if (bracket) {
        const std::optional<AstExpr> key = AstExpr::cast(child_node);
        // A child that is no expression leaves the flag set, so the next node child is tried as
        // the key.
        if (!key) continue;
        const ExprId lowered = narrow_with_stack_growth(ctx, *key, scope).value;
        const TextRange range = node_range(child_node);
        ctx.index_key_sites.push_back(ExprSite{lowered, range.start, range.end});
        bracket = false;
      } else if (is_name_or_access_kind(child_node.kind())) {
        stack.push(child_node);
      }
    }
  }
}

// The name a target reads first: its own name token, else that of its access child.
void mark_target_reference(AnalysisContext& ctx, const SyntaxNode& target, ScopeIndex scope) {
  std::optional<SyntaxNode> node = target;
  while (node) {
    if (const std::optional<syntax::SyntaxToken> name = node->child_token_of_kind(SyntaxKind::Name)) {
      if (const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name->text()), scope))
        ctx.referenced_symbols.insert(*symbol);
      // The descent ends at the first node with its own Name token, whether or not the lookup
      // found a symbol. A name that resolves to nothing marks nothing.
      return;
    }
    node = first_access_child(*node);
  }
}

// The last Name token of a pre-order walk of the subtree.
std::optional<TextRange> last_name_range(const SyntaxNode& node) {
  // Each match overwrites the one before, so `_G.foo` ends with the range of `foo`. A subtree with
  // no Name token gives nothing.
  std::optional<TextRange> found;
  for (const syntax::SyntaxElement element : node.descendants())
    if (element.is_token() && element.kind() == SyntaxKind::Name) found = element.text_range();
  return found;
}

// The stubs list where the global is declared, and none of it is this file.
bool listed_outside_file(const AnalysisContext& ctx, std::string_view name) {
  if (!ctx.current_path) return false;
  const std::span<const core::ExternalLocation> sites = ctx.store().global_sites(name);
  // An unlisted name answers false, and this check has to stand apart: none_of over an empty list
  // would be true. Two sites in other files give true; one site in this file among several gives
  // false.
  if (sites.empty()) return false;
  return std::none_of(sites.begin(), sites.end(), [&](const core::ExternalLocation& location) {
    return core::path_key_equal(location.path, *ctx.current_path);
  });
}

// Marks are keyed by symbol and version index, so the symbol's indices are probed one by one. The
// empty-set test spares that loop in files with no marks.
bool has_marked_version(const AnalysisData& data, SymbolIndex symbol) {
  if (data.marked_versions.empty()) return false;
  const std::size_t count = data.symbol(symbol).versions.size();
  for (std::size_t k = 0; k < count; ++k)
    if (data.marked_versions.contains({symbol, k})) return true;
  return false;
}

// A target's path list, taken from the walk's spare one and given back when the target is done.
class BorrowedPath {
 public:
  // Moving the spare list in brings its allocated capacity, and the clear drops the names left by
  // the previous target. If the spare is already lent out, the borrower just starts from an empty
  // list.
  BorrowedPath(std::vector<std::string>& spare, std::vector<std::string>& path) : spare_(spare), path_(path) {
    path_ = std::move(spare_);
    path_.clear();
  }
  // A copy would hand the same path back twice, the second time overwriting the spare with a
  // moved-from list.
  BorrowedPath(const BorrowedPath&) = delete;
  BorrowedPath& operator=(const BorrowedPath&) = delete;
  ~BorrowedPath() { spare_ = std::move(path_); }

 private:
  std::vector<std::string>& spare_;
  std::vector<std::string>& path_;
};

// The state of one assignment statement while its targets are handled from left to right. target()
// classifies each one and passes it to name_target or to the field and dynamic-key functions. The
// order matters: the target at the last value may set `call_base`, which later targets read for
// their own results, and `correlations` gathers notes until handle_assignment commits them.
struct AssignStatement {
  AssignmentContext assignment;
  AnalysisContext& ctx;
  StatementValues values;
  std::optional<ExprId> call_base;
  Correlations correlations;

  ScopeIndex scope() const { return assignment.site.scope; }
  bool file_level() const { return !assignment.in_function; }

  // The target cannot be recorded, but its value is still lowered, so that what lowering records
  // about the expression is kept. A target past the last value has nothing to lower.
  void lower_value_only(std::size_t i) {
    if (i < values.size()) narrow_with_stack_growth(ctx, values[i], scope());
  }

  // Sorts one target by its static path. One name goes to name_target, two or more to
  // assign_field_target, and a bracket access with a single segment, such as `t[k]`, to
  // assign_dynamic_key. Targets reached through a call or another expression only get their value
  // lowered.
  void target(std::size_t i, const SyntaxNode& node, std::size_t n) {
    TargetRecord record{node, {}, values.items(), i, i < values.size() ? std::optional(values[i]) : std::nullopt, n};
    // Declared after `record`, so it is destroyed first: the path goes back to the walk while the
    // record still exists, on each of the early returns below.
    const BorrowedPath borrowed(assignment.site.walk.spare_target_path, record.path);
    // Room for a short path first: a path grown one name at a time is moved at every name.
    record.path.reserve(4);
    node.static_path_segments(record.path);
    lower_target_keys(ctx, node, scope());
    mark_target_reference(ctx, node, scope());
    // No static path, yet there is an access below: nothing can be named as the place written to.
    if (record.path.empty() && first_access_child(node)) return lower_value_only(i);
    DefNode def = def_node_of(assignment.statement);
    bool rewritten = false;
    if (!record.path.empty() && record.path[0] == "_G") {
      const std::optional<SymbolIndex> g = lookup_name(ctx, SymbolNameRef::name("_G"), scope());
      // Only a `_G` that resolves to a store symbol is the global table. If the file has its own
      // `_G`, the path stays whole and the target is handled as a field of it.
      if (g && g->is_global()) {
        // `_G.foo = 1` has the path `_G`, `foo` and becomes the plain name `foo`, with the
        // definition narrowed from the statement to that name. `_G.foo.bar` has three segments,
        // keeps them and is handled as a field path.
        if (node.kind() == SyntaxKind::DotAccess && record.path.size() == 2) {
          record.path.erase(record.path.begin());
          record.g_dropped = true;
          if (const std::optional<TextRange> name = last_name_range(node)) {
            def.start = name->start;
            def.end = name->end;
          }
          rewritten = true;
        } else if (node.kind() == SyntaxKind::BracketAccess) {
          // `_G[k]` with a computed key names no particular global, so only the value is lowered.
          // `_G["foo"]` is rewritten to `foo` like the dotted form, but its definition still spans
          // the whole statement.
          if (!node.bracket_string_key()) return lower_value_only(i);
          if (record.path.size() == 2) {
            record.path.erase(record.path.begin());
            record.g_dropped = true;
            rewritten = true;
          }
        }
        if (rewritten) ctx.ir_state.g_defined_names.insert(record.path[0]);
      }
    }
    if (node.prefix_contains_call() || node.access_base_is_expression()) return lower_value_only(i);
    const std::size_t p = record.path.size();
    const bool bracket = node.kind() == SyntaxKind::BracketAccess;
    // A rewritten `_G["foo"]` is still a BracketAccess node with one segment, just like `t[k]`.
    // The `rewritten` test is what sends it to the name path instead of the dynamic-key one.
    if (p == 1 && (rewritten || !bracket)) return name_target(record, def);
    if (p == 1) {
      // assign_dynamic_key needs a value at this index, so a target beyond the value list is left
      // alone.
      if (i < values.size()) assign_dynamic_key(assignment, record, call_base);
      return;
    }
    if (p >= 2) return assign_field_target(assignment, record, call_base);
    if (bracket) lower_value_only(i);
  }

  // Facts about a symbol stop applying where it is assigned.
  void reassignment_facts(SymbolIndex symbol, const DefNode& def, const std::string& name,
                          const std::optional<AstExpr>& value, bool function_value) {
    const NarrowingHooks& hooks = narrowing_hooks(ctx);
    if (hooks.has_flow_fact(ctx, symbol, scope())) {
      auto& offsets = ctx.facts.reassignments[scope()];
      const auto [it, inserted] = offsets.try_emplace(symbol, def.start);
      // The earliest offset in the scope wins: with 120 stored, an assignment at 80 lowers it to
      // 80, and one at 200 changes nothing.
      if (!inserted) it->second = std::min(it->second, def.start);
    }
    if (!function_value) hooks.record_assignment_aliases(ctx, symbol, name, value, scope(), false);
    auto& groups = ctx.symbol_groups;
    // The symbol leaves its groups, and a group needs two members to relate anything: assigning
    // `b` in a group of `a` and `b` leaves `a` alone, so the group is dropped.
    for (std::vector<SymbolIndex>& group : groups) std::erase(group, symbol);
    std::erase_if(groups, [](const std::vector<SymbolIndex>& group) { return group.size() < 2; });
    std::erase_if(ctx.ir_state.symbol_group_facts, [&](const SymbolGroupFact& fact) { return fact.key == symbol; });
    hooks.reset_symbol_facts(ctx, symbol, scope());
  }

  // Handles a function literal assigned to a plain name. The version is declared before the
  // literal is lowered, the reverse of name_target, and gets its source once the function exists.
  // The body is not walked here: its block is pushed as a frame for the walk to take up later.
  void function_target(const TargetRecord& record, const DefNode& def, const AstExpr& literal) {
    const std::string& name = record.path[0];
    const SymbolIndex symbol = declare_symbol_version(ctx, SymbolName::name(name), scope(), def, false);
    reassignment_facts(symbol, def, name, record.value, true);
    const ScopeIndex body = lower_function_definition(ctx, literal.node(), scope(), false);
    // The index is taken as the last function in the list, so nothing that may add another
    // function can come between lower_function_definition and this line.
    const FunctionIndex function(ctx.functions.size() - 1);
    apply_function_annotations(ctx, function, assignment.statement, std::nullopt);
    const ExprId value = ctx.push_expr(Expr::FunctionLiteral{function});
    set_last_version_def(ctx.symbols, symbol, value);
    record_target_position(ctx, record, value,
                           value_has_declared_type(assignment, record.index, record.value));
    if (const std::optional<SyntaxNode> block = literal.node().block())
      assignment.site.walk.push_frame(function, std::nullopt, *block, body, false);
  }

  // Finds the value for target i among m values. In `a, b, c = x, f()`, m is 2 and `c` has i = 2,
  // so k = 2 - 2 + 1 = 1: the result after the one `b` takes. In `a, b = ...`, `b` likewise gets k
  // = 1. Any other last value gives the extra targets nothing.
  std::optional<ExprId> name_value(const TargetRecord& record) {
    const std::size_t i = record.index;
    const std::size_t m = values.size();
    if (i < m) return lower_target_value(ctx, record, values[i], scope(), call_base);
    // With no values, back() below would read an empty list.
    if (m == 0) return std::nullopt;
    const std::uint64_t k = i - m + 1;
    if (values.back().kind() == AstExpr::Kind::VarArgs) return further_vararg_value(ctx, k, file_level(), scope());
    if (values.back().kind() == AstExpr::Kind::Call && call_base) return call_with_result_index(ctx, *call_base, k);
    return std::nullopt;
  }

  void name_target(const TargetRecord& record, const DefNode& def) {
    if (record.value && record.value->kind() == AstExpr::Kind::FunctionDefinition)
      return function_target(record, def, *record.value);
    const std::string& name = record.path[0];
    // Lowered before the new version is declared, so in `x = x + 1` the right-hand `x` still reads
    // the earlier version.
    const std::optional<ExprId> value = name_value(record);
    const SymbolIndex symbol = declare_symbol_version(ctx, SymbolName::name(name), scope(), def, assignment.in_function);
    const NarrowingHooks& hooks = narrowing_hooks(ctx);
    std::uint8_t callee_byte = 0;
    if (record.value && record.value->kind() == AstExpr::Kind::Call)
      callee_byte = hooks.callee_flavor_guard(ctx, record.value->node(), scope()).value_or(0);
    const std::uint8_t current = ctx.symbol(symbol).flag_a;
    const std::uint8_t byte = hooks.find_flavor_guard(ctx, symbol, current, assignment.docs.guard_flag(),
                                                      record.value, callee_byte);
    // A global symbol belongs to the shared store, so the flag is written only to the file's own
    // symbols.
    if (!symbol.is_global()) ctx.symbol_mut(symbol).flag_a = byte;
    hooks.record_condition_secret_context(ctx, symbol, scope(),
                                          assignment.site.conditional ? std::nullopt : record.value);
    reassignment_facts(symbol, def, name, record.value, false);
    const bool declared = value_has_declared_type(assignment, record.index, record.value);
    // A target without a value still gets its version from the declaration above, but that version
    // keeps no source from here. Binding precedes class_or_mixin, which reads the source that it
    // sets.
    if (value) bind_value(record, symbol, *value, declared);
    if (record.index == 0) class_or_mixin(record, symbol);
    if (!declared) stub_global_override(symbol, name, value);
  }

  void bind_value(const TargetRecord& record, SymbolIndex symbol, ExprId value, bool declared) {
    const std::string& name = record.path[0];
    set_last_version_def(ctx.symbols, symbol, value);
    record_target_position(ctx, record, value, declared);
    // True for the target at the last value and those past it. In `a, b, c = x, f()`, `b` and `c`
    // are noted, since they draw on the same call, while `a` is not.
    if (record.index + 1 >= values.size()) correlations.note(ctx, value, symbol);
    const bool is_call = ctx.expr(value).kind() == ExprKind::Call;
    const bool typed = ctx.ir.declared_local_types.contains(symbol);
    if (!assignment.in_function && !assignment.docs.class_name() && !typed && is_call &&
        !ctx.class_variables.empty()) {
      // A file-level call assigned to a known class variable, with no class or type of its own
      // declared, has its version's source replaced by the class table. `value` still holds the
      // call, and link_stub_global below works from that.
      if (const auto it = ctx.class_variables.find(name); it != ctx.class_variables.end()) {
        const ExprId constant = ctx.push_expr(Expr::Constant{core::ValueType::table(it->second)});
        set_last_version_def(ctx.symbols, symbol, constant);
      }
    }
    if (!ctx.local_symbols.contains(symbol)) link_stub_global(name, value);
    if (typed) {
      SymbolVersion& version = ctx.symbol_mut(symbol).versions.back();
      // A link that is already set is kept. For a symbol with a declared type the source is still
      // `value` here, as the class replacement above excludes typed symbols.
      if (!version.link) version.link = version.source;
    }
  }

  // A game global the file assigns: its table constructor's fields become the file's
  // fields of the stub table, or the file table is linked onto it.
  void link_stub_global(const std::string& name, ExprId value) {
    const std::optional<TableIndex> stub = shared_global_by_name(ctx, name);
    if (!stub) return;
    if (listed_outside_file(ctx, name)) {
      if (const std::optional<ExprId> constructor = table_constructor_behind(ctx, value)) {
        queue_shared_table_link(ctx, *stub, *constructor, false);
        return;
      }
    }
    // Reached when the global is not listed elsewhere or no constructor lies behind the value. The
    // link needs a table of the file's own and a stub table without a name; try_emplace keeps the
    // first stub a table was linked to.
    const std::optional<TableIndex> local = expr_table_id(ctx, value, false);
    if (local && !local->is_global() && !ctx.table(*stub).name)
      ctx.ir.stub_table_links.try_emplace(*local, *stub);
  }

  void class_or_mixin(const TargetRecord& record, SymbolIndex symbol) {
    const StatementDocs& docs = assignment.docs;
    if (const std::optional<TableIndex> class_table =
            statement_class_table(ctx, docs, assignment.statement, assignment.site.tokens)) {
      // The merge must come before the constant is set below: afterwards the version's source is
      // the class table itself, and the assigned value could no longer be reached from it.
      if (const std::optional<ExprId> source = ctx.last_version(symbol).source)
        merge_value_into_class(ctx, *class_table, *source);
      const ExprId constant = ctx.push_expr(Expr::Constant{core::ValueType::table(*class_table)});
      set_last_version_def(ctx.symbols, symbol, constant);
      if (!docs.block().declared_type) {
        // A type comment on the value overrides the class, so the symbol is not entered here. When
        // the file has no type comments, the value's comments are not read at all.
        if (!record.value || !assignment.site.walk.type_comments ||
            !annotations::annotation_type_of_comment(record.value->node()))
          ctx.ir.symbol_classes.insert_or_assign(symbol, *class_table);
      }
      return;
    }
    if (docs.class_name() || !record.value || docs.block().declared_type) return;
    // Indexing is in range: this runs only for target 0, and the record's value is known to be
    // present.
    if (values[0].kind() != AstExpr::Kind::Call) return;
    const std::optional<SyntaxNode> callee = values[0].node().call_target();
    if (!callee || annotations::sole_path_segment(*callee) != "CreateFromMixins") return;
    const std::string& name = record.path[0];
    const std::optional<TableIndex> mixin = shared_global_by_name(ctx, name);
    // The store's table must bear the target's own name. If the global `Foo` leads to a table
    // named otherwise, the call's result stays the source.
    if (!mixin || ctx.table(*mixin).name != name) return;
    const ExprId constant = ctx.push_expr(Expr::Constant{core::ValueType::table(*mixin)});
    set_last_version_def(ctx.symbols, symbol, constant);
    record_target_position(ctx, record, constant, false);
  }

  // A file global assigned over a game global of the same name, with no declared type.
  void stub_global_override(SymbolIndex symbol, const std::string& name, std::optional<ExprId> value) {
    if (symbol.is_global()) return;
    const SymbolVersion& newest = ctx.last_version(symbol);
    // Goes on only if the newest version still holds the value just assigned, or if both are
    // absent. When a class or mixin constant has replaced the source, the ids differ and no
    // override is recorded.
    if (newest.source ? newest.source != value : value.has_value()) return;
    if (ctx.local_symbols.contains(symbol) || ctx.ir.declared_local_types.contains(symbol)) return;
    const PreResolvedGlobals& store = ctx.store();
    auto found = store.scope0_symbols.find(SymbolNameRef::name(name));
    std::optional<SymbolIndex> global;
    if (found != store.scope0_symbols.end()) {
      global = found->second;
    } else if (ctx.frame_xml) {
      found = store.framexml_scope0_symbols.find(SymbolNameRef::name(name));
      if (found != store.framexml_scope0_symbols.end()) global = found->second;
    }
    // Stub symbols sit at positions below `stub_symbols_end`; a store symbol at or past it is not
    // a game global to override.
    if (!global || global->position() >= store.stub_symbols_end) return;
    if (has_marked_version(ctx, symbol)) return;
    // The override is tied to the newest version, by its index: with three versions it is recorded
    // under 2, leaving the earlier ones as they were.
    const std::uint64_t version = ctx.symbol(symbol).versions.size() - 1;
    ctx.ir_state.stub_global_overrides.insert_or_assign({symbol, version}, *global);
  }
};

}  // namespace

// In `a, b = f()`, target 0 meets the last value and one value is fewer than two targets, so the
// call becomes the base for `b`. In `a, b = f(), g()` no target is left over and the base stays
// unset. The kind is checked on the lowered expression, not on the syntax.
ExprId lower_target_value(AnalysisContext& ctx, const TargetRecord& target, const AstExpr& value, ScopeIndex scope,
                          std::optional<ExprId>& call_base) {
  const ExprId lowered = narrow_with_stack_growth(ctx, value, scope).value;
  if (target.index + 1 == target.values.size() && target.values.size() < target.target_count &&
      ctx.expr(lowered).kind() == ExprKind::Call)
    call_base = lowered;
  return lowered;
}

void record_target_position(AnalysisContext& ctx, const TargetRecord& target, ExprId value, bool declared) {
  if (target.g_dropped)
    record_target_name_position(ctx, target.target, value, declared);
  else
    record_target_name_position(ctx, target.target, target.path, value, declared);
}

bool value_has_declared_type(const AssignmentContext& assignment, std::size_t i, const std::optional<AstExpr>& value) {
  // Without a type comment in the file, the value's own comments declare nothing.
  const std::optional<SyntaxNode> node =
      value && assignment.site.walk.type_comments ? std::optional<SyntaxNode>(value->node()) : std::nullopt;
  // For statements from handle_assignment the trailing count is 0 or at least 2, because shorter
  // lists are cleared there before any target is handled.
  return value_has_declared_type(assignment.docs.block(), assignment.docs.trailing.size(), i, node);
}

// Handles one assignment statement in two passes over its variable list. Both passes must apply
// the same kind test: `count` has to match the number of targets handled, and `i` pairs each
// target with the value at the same place.
void handle_assignment(StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  const std::optional<SyntaxNode> variables = node.variable_list();
  if (!variables) return;
  AssignStatement statement{
      AssignmentContext{site, node, node_range(node), statement_docs(node, site.tokens, site.walk.type_comments),
                        site.function.has_value()},
      site.ctx, StatementValues(node), std::nullopt, {}};
  // Only a list of two or more trailing types describes the targets.
  if (statement.assignment.docs.trailing.size() < 2) statement.assignment.docs.trailing.clear();
  // The targets are read in place: counted first, as each one's record holds the count.
  std::size_t count = 0;
  for (const syntax::SyntaxElement child : variables->children())
    if (child.is_node() && is_name_or_access_kind(child.kind())) ++count;
  std::size_t i = 0;
  for (const syntax::SyntaxElement child : variables->children())
    if (child.is_node() && is_name_or_access_kind(child.kind())) statement.target(i++, child.as_node(), count);
  // Committed after the last target, when every symbol that shares the final value has been noted.
  statement.correlations.commit(site.ctx);
}

}  // namespace orvane::engine::analysis::ir
