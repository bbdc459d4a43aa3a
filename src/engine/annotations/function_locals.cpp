// Locals of function bodies that hold a call result, and what each name occurrence refers to.
#include "engine/annotations/function_locals.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/text_equal.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/scan_names.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// What the walk knows of one name: its visible declaration and how many call locals had it.
struct NameState {
  std::uint32_t visible = kNone;
  std::uint32_t call_locals = 0;
  std::uint32_t declarations = 0;
};

// Sixteen bytes: a Visit holds its node and the site of its innermost enclosing function
// definition; a Declare the name's token (for a call local, the name's state, read already
// when its key was made), the offset from which names see it and, for a call local, its index
// in `call_locals`; a PushScope the offset where the scope ends. A
// SitesOnly visit lists the declaration sites of a subtree that binds no name the walk tracks
// (a function's name and parameters, a `local` statement's names).
constexpr std::uint32_t kNoSite = DeclarationSite::kNone;
constexpr std::uint8_t kSiteMarks = ScanNodeIndex::kFunction | ScanNodeIndex::kAssignment;
constexpr std::uint8_t kBodyMarks = ScanNodeIndex::kFunction | ScanNodeIndex::kBinding;
// What a block must hold to declare anything in its own scope.
constexpr std::uint8_t kScopeMarks = ScanNodeIndex::kFunction | ScanNodeIndex::kDeclares;
struct WorkItem {
  enum class Op : std::uint8_t { Visit, SitesOnly, Declare, PushScope, PopScope };
  Op op = Op::Visit;
  bool in_function = false;
  bool call_local = false;
  std::uint32_t node_or_name = 0;
  std::uint32_t call_index = 0;  // Visit, SitesOnly: the enclosing function's site
  syntax::TextSize offset = 0;   // Declare: where it is seen from; PushScope: where the scope ends
};

// Declarations are one flat list; each name's state points at its innermost visible one, whose
// hidden one (`shadowed_`) is visible again when its scope closes. What the walk itself must know
// of a name (whether a reassignment hits a call local) is read from that state as it goes.
class Walk {
 public:
  Walk(const syntax::SyntaxTree& tree, const ScanNodeIndex& marks, FunctionLocals& out,
       std::vector<DeclarationSite>* sites)
      : tree_(tree), marks_(marks), out_(out), sites_(sites),
        // Listing sites, the walk also enters file-level code that assigns; nothing is declared
        // there, so the names it reads resolve to nothing, as when it is skipped.
        file_marks_(sites ? kSiteMarks : ScanNodeIndex::kFunction) {
    stack_.resize(256);
    out_.tree = &tree;
  }

  void run(std::uint32_t start) {
    // The marks are read unchecked: a bad start stops here, as the node read would.
    static_cast<void>(tree_.node_kind(start));
    if (start == 0) expected_declarations_ = marks_.binding_nodes().size() / 2;
    push_visit(start, false, kNoSite);
    while (top_ != 0) {
      const WorkItem item = stack_[--top_];
      switch (item.op) {
        case WorkItem::Op::Declare:
          if (item.call_local) {
            declare_state(item.node_or_name, NameResolution{1, item.call_index}, item.offset);
          } else {
            declare(syntax::SyntaxToken(&tree_, item.node_or_name).text(), NameResolution{}, item.offset);
          }
          break;
        case WorkItem::Op::PushScope: open_scope(item.offset); break;
        case WorkItem::Op::PopScope: pop_scope(); break;
        case WorkItem::Op::Visit:
          visit(SyntaxNode(&tree_, item.node_or_name), item.in_function, item.call_index);
          break;
        case WorkItem::Op::SitesOnly:
          visit_sites(SyntaxNode(&tree_, item.node_or_name), item.in_function, item.call_index);
          break;
      }
    }
    index_by_name();
  }

 private:
  // Each name's declarations in one run of `by_name`, in walk order.
  void index_by_name() {
    std::vector<std::uint32_t>& starts = out_.name_starts;
    starts.assign(states_.size() + 1, 0);
    for (std::size_t i = 0; i < states_.size(); ++i) starts[i + 1] = starts[i] + states_[i].declarations;
    out_.by_name.resize(decl_names_.size());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t d = 0; d < decl_names_.size(); ++d) {
      out_.by_name[next[decl_names_[d]]++] = {out_.declarations[d].from, static_cast<std::uint32_t>(d)};
    }
    out_.call_local_names.resize(states_.size());
    for (std::size_t i = 0; i < states_.size(); ++i) out_.call_local_names[i] = states_[i].call_locals > 0 ? 1 : 0;
  }

  const LocalDeclaration* visible(std::string_view name) const {
    // Outside every function body nothing is declared: no name to look up.
    if (scoped_.empty() && unscoped_ == 0) return nullptr;
    const std::uint32_t* state = out_.names.find(name);
    if (!state || states_[*state].visible == kNone) return nullptr;
    return &out_.declarations[states_[*state].visible];
  }

  std::uint32_t name_state(std::string_view name) {
    const std::uint32_t id = out_.names.try_emplace(name, static_cast<std::uint32_t>(out_.names.size()));
    if (id == states_.size()) states_.emplace_back();
    return id;
  }

  void declare(std::string_view name, NameResolution resolution, syntax::TextSize from) {
    declare_state(name_state(name), resolution, from);
  }
  // A method's `self`, whose state is looked up once per walk.
  void declare_self(syntax::TextSize from) {
    if (self_state_ == kNone) self_state_ = name_state("self");
    declare_state(self_state_, NameResolution{}, from);
  }
  // The same with the name's state at hand.
  void declare_state(std::uint32_t name_index, NameResolution resolution, syntax::TextSize from) {
    auto index = static_cast<std::uint32_t>(out_.declarations.size());
    if (index == 0 && expected_declarations_ != 0) make_room();
    NameState& state = states_[name_index];
    // Declarations made with no scope open are never closed.
    const syntax::TextSize to = scope_ends_.empty() ? kNone : scope_ends_.back();
    // The hidden declarations of this one's scope close with it: an ask that finds this one
    // closed goes on past all of them.
    std::uint32_t outer = state.visible;
    while (outer != kNone && out_.declarations[outer].to <= to) outer = out_.declarations[outer].outer;
    out_.declarations.push_back({from, to, outer, resolution});
    shadowed_.push_back(state.visible);
    decl_names_.push_back(name_index);
    ++state.declarations;
    state.visible = index;
    if (!scope_starts_.empty()) {
      scoped_.push_back(index);
    } else {
      ++unscoped_;
    }
  }

  // Over the whole tree, each declaration comes from a binding node (a parameter list, a
  // `local` statement, a loop, a local function) or a method's `self`, and the index lists
  // about two binding nodes per declaration: with room for that many from the first one on,
  // the three lists seldom regrow, each regrowth a copy. A walk that declares nothing
  // allocates nothing.
  [[gnu::noinline]] void make_room() {
    out_.declarations.reserve(expected_declarations_);
    shadowed_.reserve(expected_declarations_);
    decl_names_.reserve(expected_declarations_);
  }

  void open_scope(syntax::TextSize end) {
    scope_starts_.push_back(scoped_.size());
    scope_ends_.push_back(end);
  }

  void pop_scope() {
    if (scope_starts_.empty()) return;
    std::size_t start = scope_starts_.back();
    scope_starts_.pop_back();
    scope_ends_.pop_back();
    while (scoped_.size() > start) {
      const std::uint32_t d = scoped_.back();
      states_[decl_names_[d]].visible = shadowed_[d];
      scoped_.pop_back();
    }
  }

  void mark_reassigned(std::string_view name) {
    if (const LocalDeclaration* d = visible(name); d && d->resolution.is_call_local == 1) {
      out_.call_locals[d->resolution.index].reassigned = true;
    }
  }

  // Outside function bodies nothing is declared, so a subtree there without a function has
  // nothing to mark or declare; inside, a subtree without a function, scope or binding only
  // reads names, which are resolved when asked.
  void push_visit(std::uint32_t node, bool in_function, std::uint32_t site) {
    if (!marks_.holds(node, in_function ? kBodyMarks : file_marks_)) return;
    push({WorkItem::Op::Visit, in_function, false, node, site});
  }
  void push_sites(std::uint32_t node, bool in_function, std::uint32_t site) {
    if (!sites_ || !marks_.holds(node, kSiteMarks)) return;
    push({WorkItem::Op::SitesOnly, in_function, false, node, site});
  }
  // The site of `n`, met with its enclosing function's site; kNoSite when none are listed.
  std::uint32_t add_site(const SyntaxNode& n, bool in_function, std::uint32_t enclosing) {
    if (!sites_) return kNoSite;
    sites_->push_back(DeclarationSite{n.index(), enclosing, in_function});
    return static_cast<std::uint32_t>(sites_->size() - 1);
  }
  // The site of an assignment, except at file level with one target: the nested walk leaves
  // those to the statement loops and never reads their sites.
  void add_assignment_site(const SyntaxNode& n, bool in_function, std::uint32_t enclosing) {
    if (!sites_) return;
    if (!in_function) {
      const std::optional<SyntaxNode> vars = n.variable_list();
      std::size_t targets = 0;
      if (vars) {
        for (syntax::SyntaxElement e : vars->children()) targets += e.is_node() ? 1 : 0;
      }
      if (targets < 2) return;
    }
    add_site(n, in_function, enclosing);
  }
  // A plain local named by its token, seen by the names from `from` on.
  void push_declare(std::uint32_t name, syntax::TextSize from) {
    push({WorkItem::Op::Declare, false, false, name, 0, from});
  }
  // A call local by its name's state.
  void push_declare_call_local(std::uint32_t state, std::uint32_t index, syntax::TextSize from) {
    push({WorkItem::Op::Declare, false, true, state, index, from});
  }
  // A scope over the names before `end`.
  void push_scope(syntax::TextSize end) { push({WorkItem::Op::PushScope, false, false, 0, 0, end}); }
  void push_pop_scope() { push({WorkItem::Op::PopScope, false, false, 0, 0, 0}); }
  // Pushed for nearly every node: the room check stays inline and growth is the rare path.
  void push(const WorkItem& item) {
    if (top_ == stack_.size()) [[unlikely]] stack_.resize(stack_.size() * 2);
    stack_[top_++] = item;
  }

  // Visit items for the child nodes that pass `keep`, pushed so that they come out in source
  // order; with `rest_sites`, the others' sites between them.
  template <class Keep>
  void push_children(const SyntaxNode& n, bool in_function, std::uint32_t site, bool rest_sites, const Keep& keep) {
    syntax::ChildRange children = n.children();
    for (std::size_t i = children.size(); i-- > 0;) {
      syntax::SyntaxElement e = children[i];
      if (!e.is_node()) continue;
      if (keep(e.kind())) {
        push_visit(e.entry().index(), in_function, site);
      } else if (rest_sites) {
        push_sites(e.entry().index(), in_function, site);
      }
    }
  }
  // Every child node, without reading kinds the walk reads again when it visits them.
  void push_all_children(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    syntax::ChildRange children = n.children();
    for (std::size_t i = children.size(); i-- > 0;) {
      syntax::SyntaxElement e = children[i];
      if (e.is_node()) push_visit(e.entry().index(), in_function, site);
    }
  }

  // A subtree the walk reads no name of: only its sites, in the same order.
  void visit_sites(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    const SyntaxKind kind = n.kind();
    if (kind == SyntaxKind::FunctionDefinition) {
      site = add_site(n, in_function, site);
      in_function = true;
    } else if (kind == SyntaxKind::AssignStatement) {
      add_assignment_site(n, in_function, site);
    }
    syntax::ChildRange children = n.children();
    for (std::size_t i = children.size(); i-- > 0;) {
      syntax::SyntaxElement e = children[i];
      if (e.is_node()) push_sites(e.entry().index(), in_function, site);
    }
  }

  void visit(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    switch (n.kind()) {
      case SyntaxKind::Block: {
        // Inside a function, a body without a `local` statement, a loop or a function below it
        // declares nothing: its statements are visited without a scope of its own.
        if (in_function && !marks_.holds(n.index(), kScopeMarks)) {
          push_all_children(n, in_function, site);
          return;
        }
        push_pop_scope();
        const std::size_t pushed = top_;
        push_all_children(n, in_function, site);
        // A body whose statements neither define nor bind declares nothing in its scope: inside
        // a function no child was pushed then, and its scope is dropped again.
        if (in_function && top_ == pushed) {
          --top_;
          return;
        }
        // The scope would come off the stack next: it opens now.
        open_scope(end_of(n));
        return;
      }
      case SyntaxKind::FunctionDefinition: visit_function(n, in_function, site); return;
      case SyntaxKind::ForCountLoop:
      case SyntaxKind::ForInLoop: visit_loop(n, in_function, site); return;
      case SyntaxKind::AssignStatement:
        add_assignment_site(n, in_function, site);
        // Outside function bodies no local is visible, so there is nothing to mark.
        if (!in_function) {
        } else if (auto vars = n.variable_list()) {
          for (syntax::SyntaxElement e : vars->children()) {
            if (!e.is_node() || e.kind() != SyntaxKind::NameRef) continue;
            if (auto name = e.as_node().child_token_of_kind(SyntaxKind::Name)) mark_reassigned(name->text());
          }
        }
        // Only through a function value can a target or value hold a binding, a site or a
        // function: most assignments hold none, and their children are not looked at.
        if (marks_.holds(n.index(), ScanNodeIndex::kFunction)) push_all_children(n, in_function, site);
        return;
      case SyntaxKind::LocalAssignStatement: visit_local(n, in_function, site); return;
      default:
        push_all_children(n, in_function, site);
        return;
    }
  }

  void visit_function(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    const std::uint32_t own = add_site(n, in_function, site);
    // The name, the path, the body and the parameters in one read of the children.
    std::optional<syntax::SyntaxToken> plain_name;
    std::optional<SyntaxNode> path;
    std::optional<SyntaxNode> block;
    std::optional<SyntaxNode> params;
    bool is_local = false;
    for (syntax::SyntaxElement e : n.children()) {
      const SyntaxKind kind = e.kind();
      if (e.is_token()) {
        if (kind == SyntaxKind::Name && !plain_name) plain_name = e.as_token();
        if (kind == SyntaxKind::LocalKeyword) is_local = true;
      } else if (kind == SyntaxKind::DotAccess) {
        if (!path) path = e.as_node();
      } else if (kind == SyntaxKind::Block) {
        if (!block) block = e.as_node();
      } else if (kind == SyntaxKind::ParameterList) {
        if (!params) params = e.as_node();
      }
    }
    if (plain_name && !is_local) mark_reassigned(plain_name->text());
    const bool method = path && path->has_child_of_kind(SyntaxKind::Colon);

    // The path's root is read before the parameters and `self` exist: they are seen from the body on.
    const syntax::TextSize body = body_start(n, block);
    push_pop_scope();
    push_children(n, true, own, true, [](SyntaxKind k) { return k == SyntaxKind::Block; });
    // What follows would come off the stack next, before the body, in this order: it is done
    // now. A local function sees itself; its scope opens; `self`, then the parameters from the
    // last, are seen from the body on.
    if (plain_name && is_local && in_function) declare(plain_name->text(), NameResolution{}, start_of(n));
    open_scope(end_of(n));
    if (method) declare_self(body);
    if (params) {
      std::vector<syntax::SyntaxToken>& names = local_names_;
      names.clear();
      for (syntax::SyntaxElement e : params->children()) {
        if (e.is_token() && e.kind() == SyntaxKind::Parameter) names.push_back(e.as_token());
      }
      for (std::size_t i = names.size(); i-- > 0;) declare(names[i].text(), NameResolution{}, body);
    }
  }

  // Where the node's Block starts, or its end without one: the names a loop or function declares
  // are seen from there.
  static syntax::TextSize body_start(const SyntaxNode& n) {
    for (syntax::SyntaxElement e : n.children()) {
      if (e.is_node() && e.kind() == SyntaxKind::Block) {
        if (const std::optional<syntax::TextRange> range = e.as_node().text_range()) return range->start;
      }
    }
    return end_of(n);
  }
  // The same with the node's first Block, read already.
  static syntax::TextSize body_start(const SyntaxNode& n, const std::optional<SyntaxNode>& first_block) {
    if (first_block) {
      if (const std::optional<syntax::TextRange> range = first_block->text_range()) return range->start;
      // An empty first block: a later one with text decides, as the walk over the children does.
      return body_start(n);
    }
    return end_of(n);
  }
  // A node without text (an empty block) holds no name: any offset does.
  static syntax::TextSize start_of(const SyntaxNode& n) {
    const std::optional<syntax::TextRange> range = n.text_range();
    return range ? range->start : 0;
  }
  static syntax::TextSize end_of(const SyntaxNode& n) {
    const std::optional<syntax::TextRange> range = n.text_range();
    return range ? range->end : 0;
  }

  void visit_loop(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    push_pop_scope();
    push_children(n, in_function, site, false, [](SyntaxKind k) { return k == SyntaxKind::Block; });
    if (in_function) {
      const syntax::TextSize body = body_start(n);
      for (syntax::SyntaxElement e : n.children()) {
        if (e.is_token() && e.kind() == SyntaxKind::Name) {
          push_declare(e.as_token().index(), body);
        } else if (e.is_node() && e.kind() == SyntaxKind::NameList) {
          for (syntax::SyntaxElement name : e.as_node().children()) {
            if (name.is_token() && name.kind() == SyntaxKind::Name) push_declare(name.as_token().index(), body);
          }
        }
      }
    }
    push_scope(end_of(n));
    push_children(n, in_function, site, false, [](SyntaxKind k) { return k != SyntaxKind::Block; });
  }

  // Kept out of line: the walk's loop inlines `visit`, which stays small without this.
  [[gnu::noinline]] void visit_local(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    if (in_function) {
      std::vector<syntax::SyntaxToken>& names = local_names_;
      names.clear();
      std::optional<SyntaxNode> values;
      for (syntax::SyntaxElement e : n.children()) {
        if (!e.is_node()) continue;
        const SyntaxKind kind = e.kind();
        if (kind == SyntaxKind::NameList) {
          for (syntax::SyntaxElement t : e.as_node().children()) {
            if (t.is_token() && t.kind() == SyntaxKind::Name) names.push_back(t.as_token());
          }
        } else if (kind == SyntaxKind::ExpressionList && !values) {
          values = e.as_node();
        }
      }
      std::optional<SyntaxNode> call = names.size() == 1 && values ? single_call(*values) : std::nullopt;
      if (call && declares_class_or_type(n)) call.reset();
      // The values are read before the names exist: `local x = x` reads the outer `x`.
      const syntax::TextSize after = end_of(n);
      for (std::size_t i = names.size(); i-- > 0;) {
        if (!call) {
          push_declare(names[i].index(), after);
          continue;
        }
        std::string_view name = names[i].text();
        const std::uint32_t state = name_state(name);
        const std::uint32_t count = ++states_[state].call_locals;
        // The count is written in place: no temporary text for the digits, and the key is
        // made in the list's own element.
        char digits[10];
        const auto written = std::to_chars(digits, digits + sizeof digits, count).ptr;
        CallLocal& local = out_.call_locals.emplace_back();
        local.key.reserve(name.size() + 1 + static_cast<std::size_t>(written - digits));
        local.key.append(name).push_back('#');
        local.key.append(digits, written);
        local.call = *call;
        push_declare_call_local(state, static_cast<std::uint32_t>(out_.call_locals.size() - 1), after);
      }
    }
    // As for an assignment: without a function value, no child holds anything to visit.
    if (!marks_.holds(n.index(), ScanNodeIndex::kFunction)) return;
    push_children(n, in_function, site, true, [](SyntaxKind k) { return k == SyntaxKind::ExpressionList; });
  }

  static std::optional<SyntaxNode> single_call(const SyntaxNode& values) {
    std::optional<SyntaxNode> only;
    for (syntax::SyntaxElement e : values.children()) {
      if (!e.is_node() || !syntax::AstExpr::cast(e.as_node())) continue;
      if (only) return std::nullopt;
      only = e.as_node();
    }
    if (!only || (only->kind() != SyntaxKind::FunctionCall && only->kind() != SyntaxKind::MethodCall)) {
      return std::nullopt;
    }
    return only;
  }

  static bool declares_class_or_type(const SyntaxNode& statement) {
    if (!comments_near(statement)) return false;
    if (has_comment_run_above(statement)) {
      AnnotationBlock block = collect_annotation_block(statement);
      if (block.type_name || block.declared_type) return true;
    }
    return inline_class_comment(statement).has_value();
  }

  const syntax::SyntaxTree& tree_;
  const ScanNodeIndex& marks_;
  FunctionLocals& out_;
  std::vector<DeclarationSite>* sites_;
  std::uint8_t file_marks_;  // what a file-level subtree must hold to be visited
  std::vector<WorkItem> stack_;  // items below `top_` are pending
  std::size_t top_ = 0;
  std::vector<NameState> states_;          // per name id of `out_.names`
  std::uint32_t self_state_ = kNone;       // the state of `self`, once declared
  std::size_t expected_declarations_ = 0;  // the room made at the first declaration
  std::vector<std::uint32_t> decl_names_;  // per declaration, its name id
  std::vector<std::uint32_t> shadowed_;    // per declaration, the one of its name it hides until its scope closes
  std::vector<std::uint32_t> scoped_;      // declarations of the open scopes, in order
  std::size_t unscoped_ = 0;               // declarations made with no scope open (never closed)
  std::vector<std::size_t> scope_starts_;  // where each open scope begins in `scoped_`
  std::vector<syntax::TextSize> scope_ends_;  // where each open scope ends in the text
  std::vector<syntax::SyntaxToken> local_names_;  // the current `local` statement's names or parameters
};

}  // namespace

namespace {

// Whether the walk reads the Name token as a name: a name reference, or the root of a function
// definition's path, and in neither case inside the parts of a function or a `local` statement
// that declare (its name, parameters and names). Asked for a name that a declaration seen from
// `from` reaches: a node that starts before `from` and holds the name holds that declaration's
// statement or function, which the walk visited, so the climb stops there.
bool walk_reads(const syntax::SyntaxTree& tree, std::uint32_t token, syntax::TextSize from) {
  std::uint32_t node = tree.tokens()[token].parent;
  SyntaxKind kind = tree.node_kind(node);
  if (kind == SyntaxKind::DotAccess) {
    const std::uint32_t parent = tree.node_record(node).parent;
    if (parent == syntax::NodeRecord::kNoParent || tree.node_kind(parent) != SyntaxKind::FunctionDefinition) return false;
    const std::optional<NameToken> root = first_name_token(SyntaxNode(&tree, node));
    if (!root || root->token != token) return false;
    node = parent;
  } else if (kind != SyntaxKind::NameRef) {
    return false;
  }
  for (;;) {
    const syntax::NodeRecord& record = tree.node_record(node);
    if (record.start != syntax::kNoStart && record.start < from) return true;
    const std::uint32_t parent = record.parent;
    if (parent == syntax::NodeRecord::kNoParent) return true;
    const SyntaxKind parent_kind = tree.node_kind(parent);
    kind = tree.node_kind(node);
    if (parent_kind == SyntaxKind::FunctionDefinition && kind != SyntaxKind::Block) return false;
    if (parent_kind == SyntaxKind::LocalAssignStatement && kind != SyntaxKind::ExpressionList) return false;
    node = parent;
  }
}

}  // namespace

const NameResolution* FunctionLocals::resolution_of(std::uint32_t id, const NameToken& name) const {
  // The name's last declaration made before the offset, then the ones it hid, innermost first:
  // the first whose scope is still open there is the one the name sees. A declaration visible
  // there and made earlier was open when the last one was made, so it is on that chain; the
  // ones that close with a closed one are passed over at once, so an ask takes at most one
  // step per scope level around the name.
  const auto first = by_name.begin() + name_starts[id];
  const auto last = by_name.begin() + name_starts[id + 1];
  auto it = std::upper_bound(first, last, name.start,
                             [](syntax::TextSize offset, const NamedDeclaration& d) { return offset < d.from; });
  if (it == first) return nullptr;
  for (std::uint32_t d = (it - 1)->declaration; d != LocalDeclaration::kNone; d = declarations[d].outer) {
    if (declarations[d].to > name.start) {
      return walk_reads(*tree, name.token, declarations[d].from) ? &declarations[d].resolution : nullptr;
    }
  }
  return nullptr;
}

const NameResolution* FunctionLocals::resolution_at(const NameToken& name) const {
  if (declarations.empty()) return nullptr;
  const std::uint32_t* id = names.find(name.text);
  return id ? resolution_of(*id, name) : nullptr;
}

FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node) {
  return collect_function_locals(tree, node, ScanNodeIndex(tree));
}

FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node, const ScanNodeIndex& marks) {
  FunctionLocals out;
  Walk(tree, marks, out, nullptr).run(node);
  return out;
}

FunctionLocals collect_function_locals(const syntax::SyntaxTree& tree, std::uint32_t node, const ScanNodeIndex& marks,
                                       std::vector<DeclarationSite>& sites) {
  // Every site is a function definition or an assignment, of which the index counts all:
  // room for them at once saves the list's regrowths, each of which copied every site so far.
  sites.reserve(sites.size() + marks.declaration_count());
  FunctionLocals out;
  Walk(tree, marks, out, &sites).run(node);
  return out;
}

std::optional<std::uint64_t> call_local_at(const FunctionLocals& locals, const SyntaxNode& node) {
  if (locals.call_locals.empty()) return std::nullopt;
  auto name = first_name_token(node);
  if (!name) return std::nullopt;
  // A name no call local ever had resolves to none.
  const std::uint32_t* id = locals.names.find(name->text);
  if (!id || locals.call_local_names[*id] == 0) return std::nullopt;
  const NameResolution* resolution = locals.resolution_of(*id, *name);
  return resolution ? locals.unreassigned_call_local(*resolution) : std::nullopt;
}

std::optional<std::uint64_t> call_local_at(const FunctionLocals& locals, const SyntaxNode& node,
                                           std::string_view first_name) {
  if (locals.call_locals.empty()) return std::nullopt;
  const std::uint32_t* id = locals.names.find(first_name);
  if (!id || locals.call_local_names[*id] == 0) return std::nullopt;
  auto name = first_name_token(node);
  if (!name) return std::nullopt;
  const NameResolution* resolution = locals.resolution_of(*id, *name);
  return resolution ? locals.unreassigned_call_local(*resolution) : std::nullopt;
}

}  // namespace orvane::engine::annotations
