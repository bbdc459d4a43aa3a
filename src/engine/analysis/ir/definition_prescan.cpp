// The definition prescan: class-creating calls among the file's top-level statements.
#include "engine/analysis/ir/definition_prescan.hpp"

#include <string>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/captured_locals.hpp"
#include "engine/analysis/ir/class_name_positions.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::ir {

using annotations::AnnotationType;
using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The value of the store's global of that name: absent when no such global exists;
// present and null when it has no version or no type.
struct StoreGlobal {
  // Callers must tell the two kinds of absence apart: path_root_table stops at a global that
  // exists without a usable type, but goes on to aliases and classes when there is no global. The
  // pointer is borrowed from a symbol version in the store.
  bool exists = false;
  const core::ValueType* type = nullptr;
};
StoreGlobal store_global(const AnalysisData& data, std::string_view name) {
  const PreResolvedGlobals& store = data.store();
  auto it = store.scope0_symbols.find(SymbolNameRef::name(name));
  if (it == store.scope0_symbols.end()) return {};
  const Symbol& symbol = data.symbol(it->second);
  // The newest version decides. If that one is unresolved the type is null, even when an older
  // version had one.
  if (symbol.versions.empty() || !symbol.versions.back().resolved) return {true, nullptr};
  return {true, &*symbol.versions.back().resolved};
}

std::optional<TableIndex> class_named(const AnalysisData& data, std::string_view name) {
  const TableIndex* id = data.classes.get(name);
  return id ? std::optional<TableIndex>(*id) : std::nullopt;
}

// A call without an argument list and one with an empty list both give an empty vector, so callers
// check the size before they index. It also serves assignment statements, whose value list is
// reached through the same accessor.
std::vector<AstExpr> call_arguments_of(const SyntaxNode& call) {
  const std::optional<SyntaxNode> list = call.call_arguments();
  return list ? list->child_expressions() : std::vector<AstExpr>{};
}

// The value list's one expression when it is a call. Both scans ask it of every assignment,
// so the expressions are counted as the list would hold them, without building it.
std::optional<SyntaxNode> lone_call_value(const SyntaxNode& statement) {
  const std::optional<SyntaxNode> list = statement.call_arguments();
  if (!list) return std::nullopt;
  std::optional<AstExpr> only;
  for (const syntax::SyntaxElement e : list->children()) {
    if (!e.is_node()) continue;
    std::optional<AstExpr> x = AstExpr::cast(e.as_node());
    if (!x) continue;
    // A second expression settles the matter, so f(), 1 is rejected without looking further.
    // Tokens such as commas and nodes that are no expressions were skipped before this and do not
    // count.
    if (only) return std::nullopt;
    only = x;
  }
  if (!only || only->kind() != AstExpr::Kind::Call) return std::nullopt;
  return only->node();
}

// The call of a statement shape the prescan looks at, and the variable receiving it.
struct ShapedCall {
  SyntaxNode call;
  std::optional<std::string> target;
};

// Foo = f() gives Foo. A dotted target such as a.b, or several targets, gives nothing, because
// class variables are keyed by one plain name.
std::optional<std::string> single_name_target(const SyntaxNode& assignment) {
  const std::optional<SyntaxNode> vars = assignment.variable_list();
  if (!vars) return std::nullopt;
  const std::vector<SyntaxNode> targets = vars->var_children();
  if (targets.size() != 1 || targets[0].kind() != SyntaxKind::NameRef) return std::nullopt;
  std::vector<std::string> path = targets[0].static_path();
  if (path.size() != 1) return std::nullopt;
  return std::move(path[0]);
}

// The two assignment forms differ. local a, b = F("X") is dropped altogether, while a.b = F("X")
// keeps its call and merely has no target, so it can still create a class without binding a
// variable.
std::optional<ShapedCall> shaped_call(const Statement& statement) {
  const SyntaxNode node = statement.node();
  switch (statement.kind()) {
    case Statement::Kind::Call: return ShapedCall{node, std::nullopt};
    case Statement::Kind::LocalAssign: {
      const std::optional<SyntaxNode> names = node.name_list();
      if (!names) return std::nullopt;
      const std::optional<SyntaxNode> value = lone_call_value(node);
      if (!value) return std::nullopt;
      std::vector<std::string> texts = names->name_texts();
      if (texts.size() != 1) return std::nullopt;
      return ShapedCall{*value, std::move(texts[0])};
    }
    case Statement::Kind::Assign: {
      const std::optional<SyntaxNode> value = lone_call_value(node);
      if (!value) return std::nullopt;
      return ShapedCall{*value, single_name_target(node)};
    }
    default: return std::nullopt;
  }
}

// The base call of a call chain, and whether the statement's call continues past it.
std::pair<SyntaxNode, bool> innermost_call(const SyntaxNode& call) {
  // For F("X"):Set(1) the callee of the outer call contains the call F("X"), so that becomes the
  // base and chained is true. A plain F("X") is its own base with chained false. Each round moves
  // to a child of the callee, so the loop ends.
  SyntaxNode current = call;
  bool chained = false;
  for (;;) {
    const std::optional<SyntaxNode> callee = current.call_target();
    if (!callee) break;
    std::optional<SyntaxNode> inner;
    for (syntax::SyntaxElement e : callee->children()) {
      if (e.is_node() && (e.kind() == SyntaxKind::FunctionCall || e.kind() == SyntaxKind::MethodCall)) {
        inner = e.as_node();
        break;
      }
    }
    if (!inner) break;
    current = *inner;
    chained = true;
  }
  return {current, chained};
}

// A shaped statement's call as both call scans read it, as node indices (a few bytes per
// statement, so the list stays small beside the tree): the call, the base of its chain and
// the base's callee.
struct CallShape {
  // The largest 32-bit value stands for a base call without a callee; both scans must test for it
  // before they turn the index into a node.
  static constexpr std::uint32_t kNoCallee = ~std::uint32_t{0};
  // This one is a position in the prescan's statement list; the three below are node indices in
  // the tree.
  std::uint32_t statement = 0;
  std::uint32_t call = 0;
  std::uint32_t base = 0;
  std::uint32_t callee = kNoCallee;
  bool chained = false;
};

// Matches the parameter written plainly or directly inside backticks. Deeper uses, such as an
// array of it, do not count.
bool names_parameter(const AnnotationType& type, std::string_view name) {
  if (type.is_simple(name)) return true;
  const auto* backtick = type.as<annotations::ty::Backtick>();
  return backtick && backtick->inner->is_simple(name);
}

// A local defclass function's signature from its doc block.
std::optional<DefclassSignature> signature_from_block(const AnalysisData& data, const annotations::AnnotationBlock& block) {
  if (!block.defclass_name) return std::nullopt;
  DefclassSignature signature;
  signature.defclass = *block.defclass_name;
  signature.defclass_parent = block.defclass_parent;
  for (const annotations::GenericDoc& generic : block.generics) {
    // The constraint comes from the first generic that has the defclass parameter's name; later
    // ones are not looked at.
    if (generic.name != signature.defclass) continue;
    signature.constraint_text = generic.constraint;
    break;
  }
  // Type arguments are cut off for the class lookup: Base<P> is looked up as Base. Without a < the
  // find gives npos and substr keeps the whole text. The parent stays empty when no such class is
  // known yet.
  if (signature.constraint_text) signature.parent = class_named(data, signature.constraint_text->substr(0, signature.constraint_text->find('<')));
  std::uint64_t position = 0;
  std::vector<AnnotationType> annotations;
  bool annotated_so_far = true;
  for (const annotations::ParamDoc& param : block.params) {
    if (param.name == "...") continue;
    // An empty simple type marks a parameter that was documented without a type.
    const bool has_annotation = !param.typ.is_simple("");
    if (signature.defclass_parent && !signature.parent_param && has_annotation && names_parameter(param.typ, *signature.defclass_parent))
      signature.parent_param = position;
    // Just the unbroken run of annotated parameters from the start is kept, so that an index into
    // the list equals the parameter's position. With a annotated, b bare and c annotated, the list
    // holds a alone, and a backtick on c yields no name position. The search for parent_param
    // above does not depend on this and can still find c at 2.
    if (annotated_so_far && has_annotation) annotations.push_back(param.typ);
    else annotated_so_far = false;
    ++position;
  }
  for (std::size_t i = 0; i < annotations.size(); ++i)
    if (annotations::contains_backtick(annotations[i])) signature.name_positions.push_back(i);
  signature.param_annotations = std::move(annotations);
  return signature;
}

// The signature of a defclass function record; `name_positions` is the caller's.
DefclassSignature signature_from_function(const Function& function, std::vector<std::uint64_t> name_positions) {
  // The caller must have checked that function.defclass is set. Unlike the doc block version, the
  // parent is taken from the resolved constraint, if that is a table, and the raw text is carried
  // beside it for generic parents.
  DefclassSignature signature;
  signature.defclass = *function.defclass;
  signature.defclass_parent = function.defclass_parent;
  for (const GenericParam& generic : function.generics) {
    if (generic.name != signature.defclass) continue;
    if (generic.constraint && generic.constraint->is(core::TypeKind::Table)) signature.parent = generic.constraint->table_index();
    break;
  }
  for (const GenericConstraintText& raw : function.generic_constraints_raw) {
    if (raw.name != signature.defclass) continue;
    signature.constraint_text = raw.constraint;
    break;
  }
  if (signature.defclass_parent) {
    for (std::size_t i = 0; i < function.param_annotations.size(); ++i) {
      if (!names_parameter(function.param_annotations[i], *signature.defclass_parent)) continue;
      signature.parent_param = i;
      break;
    }
  }
  signature.param_annotations = function.param_annotations;
  signature.name_positions = std::move(name_positions);
  return signature;
}

std::optional<TableIndex> class_argument_of(const AnalysisContext& ctx, const DefclassSignature& signature,
                                            const std::vector<AstExpr>& arguments) {
  // A call may pass fewer arguments than the signature has parameters; the class argument is then
  // simply absent.
  if (!signature.parent_param || *signature.parent_param >= arguments.size()) return std::nullopt;
  return resolve_class_argument(ctx, arguments[*signature.parent_param]);
}

class DefinitionPrescan {
 public:
  explicit DefinitionPrescan(AnalysisContext& ctx) : ctx_(ctx), store_(ctx.shared) {}

  // The order matters. Local signatures and call shapes come first because both scans read them.
  // Plain calls then create classes, which the alias pass looks up by name, and path calls start
  // from those aliases. The addon names and string constants are needed by the path calls alone.
  // The lists are appended to and not cleared, so an object serves one run.
  void run(const SyntaxNode& root, RootCaptureScan* captures) {
    statements_ = root.statements();
    collect_local_signatures(root, captures);
    plain_calls();
    class_aliases();
    addon_local_ = annotations::addon_name_local(root);
    addon_name_ = ctx_.addon_name;
    constants_ = annotations::file_string_constants(root);
    path_calls();
  }

 private:
  // Each statement's reads of the tree in one pass: its local signature, the shape of its
  // call for both call scans, and with `captures`, each child node of the root goes to the
  // capture scan beside them, while its records are still in the cache.
  void collect_local_signatures(const SyntaxNode& root, RootCaptureScan* captures) {
    if (!captures) {
      for (const Statement& statement : statements_) read_statement(statement);
      return;
    }
    std::size_t next = 0;
    const syntax::ChildRange children = root.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
      const syntax::ChildEntry entry = children[i].entry();
      if (entry.is_token()) continue;
      // The statements and the root's children are walked side by side: next moves on when a child
      // is the statement expected, so both must be in source order. The capture scan gets every
      // child node, whether or not it is a statement.
      if (next < statements_.size() && statements_[next].node().index() == entry.index())
        read_statement(statements_[next++]);
      captures->visit(entry.index());
    }
  }

  void read_statement(const Statement& statement) {
    local_signature(statement);
    const std::optional<ShapedCall> shaped = shaped_call(statement);
    if (!shaped) return;
    CallShape shape;
    // The position is found by pointer subtraction, so the reference must point into statements_
    // itself; a copy of the statement would give a meaningless number. The third statement gives
    // 2.
    shape.statement = static_cast<std::uint32_t>(&statement - statements_.data());
    shape.call = shaped->call.index();
    const auto [base, chained] = innermost_call(shaped->call);
    shape.base = base.index();
    shape.chained = chained;
    if (const std::optional<SyntaxNode> callee = base.call_target()) shape.callee = callee->index();
    shapes_.push_back(shape);
  }

  SyntaxNode node(std::uint32_t index) const { return SyntaxNode(ctx_.tree.get(), index); }

  // The variable a class call's statement assigns: asked again only for the few calls
  // that make a class.
  std::optional<std::string> target_of(const CallShape& shape) const {
    // Dereferenced unchecked, because a shape is recorded only after shaped_call succeeded for the
    // same statement.
    return shaped_call(statements_[shape.statement])->target;
  }

  // Covers local functions alone; global ones are found through the store. If two local functions
  // share a name, the later signature replaces the earlier one. All are gathered before the call
  // scans, so a call placed above the definition finds it too.
  void local_signature(const Statement& statement) {
    if (statement.kind() != Statement::Kind::FunctionDefinition) return;
    const SyntaxNode node = statement.node();
    if (!node.child_token_of_kind(SyntaxKind::LocalKeyword)) return;
    std::optional<std::string> name = node.name_text();
    if (!name) return;
    // Kept for the statement's own annotations in the walk: parsed once.
    const std::shared_ptr<const annotations::AnnotationBlock> kept = function_doc_block(ctx_, node);
    std::optional<DefclassSignature> signature =
        kept ? signature_from_block(ctx_, *kept) : signature_from_block(ctx_, annotations::collect_annotation_block(node));
    if (signature) local_signatures_.insert_or_assign(std::move(*name), std::move(*signature));
  }

  // A local function hides a store global of the same name. Otherwise the global must be a
  // function, or a table with a call signature, and that function must declare a defclass
  // parameter.
  std::optional<DefclassSignature> plain_signature(const std::string& name) const {
    if (auto it = local_signatures_.find(name); it != local_signatures_.end()) return it->second;
    const StoreGlobal global = store_global(ctx_, name);
    if (!global.type) return std::nullopt;
    std::optional<FunctionIndex> function;
    if (global.type->is(core::TypeKind::Function)) {
      function = global.type->function_index();
    } else if (global.type->is(core::TypeKind::Table)) {
      if (auto table = global.type->table_index()) function = ctx_.table(*table).call_signature;
    }
    if (!function) return std::nullopt;
    const Function& record = ctx_.function(*function);
    if (!record.defclass) return std::nullopt;
    return signature_from_function(record, class_name_arg_positions(record, false, *record.defclass, true));
  }

  // Handles callees of one name, as in Make("X"); dotted callees are left to path_calls.
  // Statements run in source order, so a class made or bound by an earlier call can be the class
  // argument of a later one.
  void plain_calls() {
    for (const CallShape& shape : shapes_) {
      if (shape.callee == CallShape::kNoCallee) continue;
      const SyntaxNode base = node(shape.base);
      const std::vector<std::string> path = node(shape.callee).static_path();
      if (path.size() != 1) continue;
      std::optional<DefclassSignature> signature = plain_signature(path[0]);
      if (!signature) continue;
      std::vector<AstExpr> arguments = call_arguments_of(base);
      std::optional<std::string> class_name;
      // The positions are tried in order and the first string literal names the class. With
      // positions 0 and 1, a variable passed at 0 is skipped and a string at 1 is used. Without a
      // literal the call makes no class.
      for (std::uint64_t p : signature->name_positions) {
        if (p >= arguments.size() || arguments[p].kind() != AstExpr::Kind::Literal) continue;
        if (auto text = arguments[p].node().string_literal_text()) {
          class_name = annotations::unquote_literal_text(*text);
          break;
        }
      }
      if (!class_name) continue;
      ClassCall call;
      // Resolved before the next two lines move the signature and the arguments away.
      call.class_argument = class_argument_of(ctx_, *signature, arguments);
      call.signature = std::move(*signature);
      call.arguments = std::move(arguments);
      call.class_name = std::move(*class_name);
      call.target = target_of(shape);
      call.chained = shape.chained;
      call.form = ClassCall::Form::Plain;
      create_defclass_class(ctx_, call);
    }
  }

  // Maps local Core = Get("Core") to the class Core if that class is known by now. The called
  // function is not examined: a string literal as the first argument that names a class is enough.
  // A later local of the same name replaces the alias.
  void class_aliases() {
    for (const Statement& statement : statements_) {
      if (statement.kind() != Statement::Kind::LocalAssign) continue;
      const SyntaxNode node = statement.node();
      const std::optional<SyntaxNode> names = node.name_list();
      const std::vector<AstExpr> values = call_arguments_of(node);
      if (!names || values.size() != 1 || values[0].kind() != AstExpr::Kind::Call) continue;
      std::vector<std::string> texts = names->name_texts();
      if (texts.size() != 1) continue;
      const std::vector<AstExpr> arguments = call_arguments_of(values[0].node());
      if (arguments.empty() || arguments[0].kind() != AstExpr::Kind::Literal) continue;
      const std::optional<std::string> text = arguments[0].node().string_literal_text();
      if (!text) continue;
      if (auto table = class_named(ctx_, annotations::unquote_literal_text(*text)))
        class_aliases_.insert_or_assign(std::move(texts[0]), *table);
    }
  }

  // The table a path call's first name denotes: a store global's table, a class alias, a class.
  std::optional<TableIndex> path_root_table(const std::string& first) const {
    const StoreGlobal global = store_global(ctx_, first);
    if (global.exists) {
      // An existing global ends the search even when it is no table, so a class or alias with the
      // same name is not used in its place.
      if (global.type && global.type->is(core::TypeKind::Table)) return global.type->table_index();
      return std::nullopt;
    }
    if (auto it = class_aliases_.find(first); it != class_aliases_.end()) return it->second;
    return class_named(ctx_, first);
  }

  void path_calls() {
    // The context views the strings in addon_local_ and addon_name_, so run() must set both before
    // this pass and they must not change during it.
    const annotations::ClassNameContext naming{
        constants_, addon_local_ ? std::optional<std::string_view>(*addon_local_) : std::nullopt,
        addon_name_ ? std::optional<std::string_view>(*addon_name_) : std::nullopt};
    for (const CallShape& shape : shapes_) {
      const SyntaxNode call_node = node(shape.call);
      std::optional<TableIndex> table;
      std::string field;
      SyntaxNode base = call_node;
      bool chained = false;
      bool library = false;
      // The call is first tried as a pair of class name and field. If it matches, the whole call
      // is the base and counts as unchained, and an unknown class skips the statement instead of
      // falling back to the dotted form.
      if (auto pair = annotations::scan_call_argument_value(call_node)) {
        table = class_named(ctx_, pair->first);
        if (!table) continue;
        field = std::move(pair->second);
        library = true;
      } else {
        base = node(shape.base);
        chained = shape.chained;
        if (shape.callee == CallShape::kNoCallee) continue;
        std::vector<std::string> path = node(shape.callee).static_path();
        // Callees of one name were dealt with by plain_calls. With two or more names, moving the
        // last one out leaves path[0] intact for the lookup below.
        if (path.size() < 2) continue;
        field = std::move(path.back());
        table = path_root_table(path[0]);
        if (!table) continue;
      }
      const FieldInfo* found = find_field(ctx_, *table, field);
      if (!found) continue;
      // The field's value must be a function literal, as the defclass signature is read from that
      // function's record.
      const auto* literal = ctx_.expr(found->value_expr).as<Expr::FunctionLiteral>();
      if (!literal) continue;
      const FunctionIndex function_id = literal->function;
      const Function& function = ctx_.function(function_id);
      if (!function.defclass) continue;
      const std::vector<std::uint64_t> positions =
          class_name_arg_positions(function, base.kind() == SyntaxKind::MethodCall, *function.defclass, !library);
      std::vector<AstExpr> arguments = call_arguments_of(base);
      // Receives the file's string constants and the addon names besides the arguments, whereas
      // plain_calls reads string literals alone.
      std::optional<std::pair<std::string, std::uint64_t>> named =
          annotations::resolve_class_name_argument(arguments, positions, naming);
      if (!named) continue;
      ClassCall call;
      call.signature = signature_from_function(ctx_.function(function_id), positions);
      call.class_argument = class_argument_of(ctx_, call.signature, arguments);
      call.arguments = std::move(arguments);
      call.class_name = std::move(named->first);
      call.target = target_of(shape);
      call.chained = chained;
      // The form decides what happens when the class already exists: a Path call at most binds its
      // variable to it, while a Plain call builds a new table from it.
      call.form = ClassCall::Form::Path;
      call.library_pattern = library;
      create_defclass_class(ctx_, call);
    }
  }

  AnalysisContext& ctx_;
  // One reference on the store for the whole pass.
  StoreRef store_;
  std::vector<Statement> statements_;
  // The statements with a call the call scans look at, in order.
  std::vector<CallShape> shapes_;
  StringMap<DefclassSignature> local_signatures_;
  StringMap<TableIndex> class_aliases_;
  std::optional<std::string> addon_local_;
  std::optional<std::string> addon_name_;
  annotations::FileStringConstants constants_;
};

}  // namespace

// A string is looked up as a class name and nothing else. A plain variable name is tried as a
// variable bound to a class in this file, then as a class name, and last as a store global that
// holds a table, so the file's own bindings win. Dotted names and other expressions give nothing.
std::optional<TableIndex> resolve_class_argument(const AnalysisContext& ctx, const AstExpr& argument) {
  if (argument.kind() == AstExpr::Kind::Literal) {
    const std::optional<std::string> text = argument.node().string_literal_text();
    if (!text) return std::nullopt;
    return class_named(ctx, annotations::unquote_literal_text(*text));
  }
  if (argument.kind() != AstExpr::Kind::Var) return std::nullopt;
  const std::vector<std::string> path = argument.node().static_path();
  if (path.size() != 1) return std::nullopt;
  if (!ctx.class_variables.empty()) {
    if (auto it = ctx.class_variables.find(path[0]); it != ctx.class_variables.end()) return it->second;
  }
  if (auto table = class_named(ctx, path[0])) return table;
  const StoreGlobal global = store_global(ctx, path[0]);
  if (global.type && global.type->is(core::TypeKind::Table)) return global.type->table_index();
  return std::nullopt;
}

// Does nothing without a tree, for a tree without nodes, or when the root is not a block.
void prescan_definitions(AnalysisContext& ctx) {
  if (!ctx.tree || ctx.tree->nodes().empty()) return;
  const SyntaxNode root = ctx.tree->root();
  if (root.kind() != SyntaxKind::Block) return;
  DefinitionPrescan(ctx).run(root, nullptr);
}

CaptureResult prescan_definitions_with_captures(AnalysisContext& ctx) {
  if (!ctx.tree || ctx.tree->nodes().empty()) return {};
  const SyntaxNode root = ctx.tree->root();
  // The walk stops at such a root before it reads captures.
  if (root.kind() != SyntaxKind::Block) return {};
  // The scan is fed while the prescan walks the root's children, so finish() may be called only
  // after run() has returned.
  RootCaptureScan captures(*ctx.tree);
  DefinitionPrescan(ctx).run(root, &captures);
  return captures.finish();
}

}  // namespace orvane::engine::analysis::ir
