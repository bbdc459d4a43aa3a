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
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// What the walk knows of one name: its visible declaration and how many call locals had it.
struct NameState {
  std::uint32_t visible = kNone;
  std::uint32_t call_locals = 0;
};

struct Declaration {
  std::uint32_t name;  // index of the name's state
  NameResolution resolution;
  std::uint32_t shadowed = kNone;  // the declaration of the same name it hides
};

// Twelve bytes: a Visit holds its node and the site of its innermost enclosing function
// definition; a Declare the name's token (or kSelfName) and, for a call local, its index in
// `call_locals`. A SitesOnly visit lists the declaration sites of a subtree that binds no name
// the walk tracks (a function's name and parameters, a `local` statement's names).
constexpr std::uint32_t kSelfName = 0xFFFFFFFFu;
constexpr std::uint32_t kNoSite = DeclarationSite::kNone;
constexpr std::uint8_t kSiteMarks = ScanNodeIndex::kFunction | ScanNodeIndex::kAssignment;
struct WorkItem {
  enum class Op : std::uint8_t { Visit, SitesOnly, Declare, PushScope, PopScope };
  Op op = Op::Visit;
  bool in_function = false;
  bool call_local = false;
  std::uint32_t node_or_name = 0;
  std::uint32_t call_index = 0;  // Visit, SitesOnly: the enclosing function's site
};

// The walk's names, each with its state. It looks one up for nearly every name it reads, so
// the states are found through a flat table probed in place (a power of two of slots, at most
// half full, each slot the name's hash and the index of its state); states never move.
class NameTable {
 public:
  // The index of the name's state, or kNone.
  std::uint32_t find(std::string_view name) const {
    if (states_.empty()) return kNone;
    const std::uint64_t hash = NameHash{}(name);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.state == kNone) return kNone;
      if (slot.hash == hash && core::same_text(slot.name, name)) return slot.state;
    }
  }
  // The same, adding a blank state for a name not seen yet.
  std::uint32_t find_or_add(std::string_view name) {
    if ((states_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint64_t hash = NameHash{}(name);
    std::size_t i = hash & mask_;
    for (;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.state == kNone) break;
      if (slot.hash == hash && core::same_text(slot.name, name)) return slot.state;
    }
    const auto index = static_cast<std::uint32_t>(states_.size());
    states_.emplace_back();
    slots_[i] = Slot{name, hash, index};
    return index;
  }
  NameState& operator[](std::uint32_t index) { return states_[index]; }
  const NameState& operator[](std::uint32_t index) const { return states_[index]; }

 private:
  struct Slot {
    std::string_view name;
    std::uint64_t hash = 0;
    std::uint32_t state = kNone;
  };
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.state == kNone) continue;
      std::size_t i = slot.hash & mask_;
      while (slots_[i].state != kNone) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<NameState> states_;
};

// Declarations are one flat list; each name's state points at its innermost visible one, whose
// `shadowed` link restores the outer one when its scope closes.
class Walk {
 public:
  Walk(const syntax::SyntaxTree& tree, const ScanNodeIndex& marks, FunctionLocals& out,
       std::vector<DeclarationSite>* sites)
      : tree_(tree), marks_(marks), out_(out), sites_(sites),
        // Listing sites, the walk also enters file-level code that assigns; nothing is declared
        // there, so the names it reads resolve to nothing, as when it is skipped.
        file_marks_(sites ? kSiteMarks : ScanNodeIndex::kFunction) {
    stack_.resize(256);
  }

  void run(std::uint32_t start) {
    // The marks are read unchecked: a bad start stops here, as the node read would.
    static_cast<void>(tree_.node_kind(start));
    push_visit(start, false, kNoSite);
    while (top_ != 0) {
      const WorkItem item = stack_[--top_];
      switch (item.op) {
        case WorkItem::Op::Declare: {
          std::string_view name = item.node_or_name == kSelfName
                                      ? std::string_view("self")
                                      : syntax::SyntaxToken(&tree_, item.node_or_name).text();
          declare(name, NameResolution{static_cast<std::uint8_t>(item.call_local), item.call_index});
          break;
        }
        case WorkItem::Op::PushScope: scope_starts_.push_back(scoped_.size()); break;
        case WorkItem::Op::PopScope: pop_scope(); break;
        case WorkItem::Op::Visit:
          visit(SyntaxNode(&tree_, item.node_or_name), item.in_function, item.call_index);
          break;
        case WorkItem::Op::SitesOnly:
          visit_sites(SyntaxNode(&tree_, item.node_or_name), item.in_function, item.call_index);
          break;
      }
    }
    auto by_offset = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(out_.resolved_names.begin(), out_.resolved_names.end(), by_offset)) {
      std::stable_sort(out_.resolved_names.begin(), out_.resolved_names.end(), by_offset);
    }
    const auto& names = out_.resolved_names;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // An offset resolved twice counts by its last resolution, as `resolution_at` answers.
      if (i + 1 < names.size() && names[i + 1].first == names[i].first) continue;
      if (names[i].second.is_call_local == 1) out_.call_local_names.emplace_back(names[i].first, names[i].second.index);
    }
    out_.resolved_index.build(out_.resolved_names);
    out_.call_local_index.build(out_.call_local_names);
  }

 private:
  const Declaration* visible(std::string_view name) const {
    // Outside every function body nothing is declared: no name to look up.
    if (scoped_.empty() && unscoped_ == 0) return nullptr;
    const std::uint32_t state = names_.find(name);
    if (state == kNone || names_[state].visible == kNone) return nullptr;
    return &declarations_[names_[state].visible];
  }

  void declare(std::string_view name, NameResolution resolution) {
    auto index = static_cast<std::uint32_t>(declarations_.size());
    const std::uint32_t name_index = names_.find_or_add(name);
    NameState& state = names_[name_index];
    declarations_.push_back({name_index, resolution, state.visible});
    state.visible = index;
    if (!scope_starts_.empty()) {
      scoped_.push_back(index);
    } else {
      ++unscoped_;
    }
  }

  void pop_scope() {
    if (scope_starts_.empty()) return;
    std::size_t start = scope_starts_.back();
    scope_starts_.pop_back();
    while (scoped_.size() > start) {
      const Declaration& d = declarations_[scoped_.back()];
      names_[d.name].visible = d.shadowed;
      scoped_.pop_back();
    }
  }

  void resolve(syntax::TextSize start, std::string_view name) {
    if (const Declaration* d = visible(name)) out_.resolved_names.emplace_back(start, d->resolution);
  }

  // Every Name token of the subtree whose node is a NameRef (which holds just that token).
  void resolve_tokens(const SyntaxNode& n) {
    if (scoped_.empty() && unscoped_ == 0) return;
    const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(n);
    if (!span) return;
    const syntax::TokenTable tokens = tree_.tokens();
    for (std::uint32_t i = span->first; i <= span->last; ++i) {
      if (tokens.kind(i) != SyntaxKind::Name) continue;
      const syntax::TokenData token = tokens[i];
      if (tree_.node_kind(token.parent) != SyntaxKind::NameRef) continue;
      resolve(token.start, syntax::SyntaxToken(&tree_, i).text());
    }
  }

  void mark_reassigned(std::string_view name) {
    if (const Declaration* d = visible(name); d && d->resolution.is_call_local == 1) {
      out_.call_locals[d->resolution.index].reassigned = true;
    }
  }

  // Outside function bodies nothing is declared, so a subtree there without a function has
  // nothing to resolve, mark or declare.
  void push_visit(std::uint32_t node, bool in_function, std::uint32_t site) {
    if (!in_function && !marks_.holds(node, file_marks_)) return;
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
  // A plain local named by its token (or kSelfName).
  void push_declare(std::uint32_t name) { push({WorkItem::Op::Declare, false, false, name, 0}); }
  void push_declare_call_local(std::uint32_t name, std::uint32_t index) {
    push({WorkItem::Op::Declare, false, true, name, index});
  }
  void push_op(WorkItem::Op op) { push({op, false, false, 0, 0}); }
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

  // No child node holds a function definition or a binding: visiting the children would only
  // resolve their NameRef tokens, in source order, and list no site.
  bool children_only_read(const SyntaxNode& n) const {
    for (syntax::SyntaxElement e : n.children()) {
      if (e.is_node() && marks_.holds(e.entry().index(), ScanNodeIndex::kFunction | ScanNodeIndex::kBinding)) {
        return false;
      }
    }
    return true;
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
    const SyntaxKind kind = n.kind();
    // Code without a function, scope or binding only reads names, against what is visible now:
    // its NameRef tokens, in order, are all there is to resolve.
    if (in_function && kind != SyntaxKind::NameRef &&
        !marks_.holds(n.index(), ScanNodeIndex::kFunction | ScanNodeIndex::kBinding)) {
      resolve_tokens(n);
      return;
    }
    switch (kind) {
      case SyntaxKind::Block:
        // A body whose statements neither define nor bind declares nothing in its scope: its
        // names are all there is, read in one run of its tokens.
        if (in_function && children_only_read(n)) {
          resolve_tokens(n);
          return;
        }
        push_op(WorkItem::Op::PopScope);
        push_all_children(n, in_function, site);
        push_op(WorkItem::Op::PushScope);
        return;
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
          // Most assignments hold no function or binding below them: targets and values are
          // then read in one run, as their visits one after the other would read them.
          if (children_only_read(n)) {
            resolve_tokens(n);
            return;
          }
        }
        push_all_children(n, in_function, site);
        return;
      case SyntaxKind::LocalAssignStatement: visit_local(n, in_function, site); return;
      case SyntaxKind::NameRef:
        if (auto name = n.child_token_of_kind(SyntaxKind::Name)) resolve(name->text_range().start, name->text());
        return;
      default:
        push_all_children(n, in_function, site);
        return;
    }
  }

  void visit_function(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    const std::uint32_t own = add_site(n, in_function, site);
    std::optional<syntax::SyntaxToken> plain_name;
    std::optional<SyntaxNode> path;
    bool is_local = false;
    for (syntax::SyntaxElement e : n.children()) {
      if (e.is_token()) {
        if (e.kind() == SyntaxKind::Name && !plain_name) plain_name = e.as_token();
        if (e.kind() == SyntaxKind::LocalKeyword) is_local = true;
      } else if (e.kind() == SyntaxKind::DotAccess && !path) {
        path = e.as_node();
      }
    }
    if (plain_name && !is_local) mark_reassigned(plain_name->text());
    bool method = false;
    if (path) {
      if (auto base = first_name_token(*path)) resolve(base->start, base->text);
      method = path->has_child_of_kind(SyntaxKind::Colon);
    }
    push_op(WorkItem::Op::PopScope);
    push_children(n, true, own, true, [](SyntaxKind k) { return k == SyntaxKind::Block; });
    if (auto params = n.parameter_list()) {
      for (syntax::SyntaxElement e : params->children()) {
        if (e.is_token() && e.kind() == SyntaxKind::Parameter) push_declare(e.as_token().index());
      }
    }
    if (method) push_declare(kSelfName);
    push_op(WorkItem::Op::PushScope);
    if (plain_name && is_local && in_function) push_declare(plain_name->index());
  }

  void visit_loop(const SyntaxNode& n, bool in_function, std::uint32_t site) {
    push_op(WorkItem::Op::PopScope);
    push_children(n, in_function, site, false, [](SyntaxKind k) { return k == SyntaxKind::Block; });
    if (in_function) {
      for (syntax::SyntaxElement e : n.children()) {
        if (e.is_token() && e.kind() == SyntaxKind::Name) {
          push_declare(e.as_token().index());
        } else if (e.is_node() && e.kind() == SyntaxKind::NameList) {
          for (syntax::SyntaxElement name : e.as_node().children()) {
            if (name.is_token() && name.kind() == SyntaxKind::Name) push_declare(name.as_token().index());
          }
        }
      }
    }
    push_op(WorkItem::Op::PushScope);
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
      for (std::size_t i = names.size(); i-- > 0;) {
        if (!call) {
          push_declare(names[i].index());
          continue;
        }
        std::string_view name = names[i].text();
        std::uint32_t& count = names_[names_.find_or_add(name)].call_locals;
        ++count;
        // The count is written in place: no temporary text for the digits.
        char digits[10];
        const auto written = std::to_chars(digits, digits + sizeof digits, count).ptr;
        std::string key;
        key.reserve(name.size() + 1 + static_cast<std::size_t>(written - digits));
        key.append(name).push_back('#');
        key.append(digits, written);
        out_.call_locals.push_back(CallLocal{std::move(key), *call, false});
        push_declare_call_local(names[i].index(), static_cast<std::uint32_t>(out_.call_locals.size() - 1));
      }
    }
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
  std::vector<Declaration> declarations_;
  NameTable names_;
  std::vector<std::uint32_t> scoped_;      // declarations of the open scopes, in order
  std::size_t unscoped_ = 0;               // declarations made with no scope open (never closed)
  std::vector<std::size_t> scope_starts_;  // where each open scope begins in `scoped_`
  std::vector<syntax::SyntaxToken> local_names_;  // the current `local` statement's names
};

}  // namespace

const NameResolution* FunctionLocals::resolution_at(syntax::TextSize name_start) const {
  // An offset's entries all sit in its bucket.
  const auto [first, last] = resolved_index.range(name_start, resolved_names.size());
  const auto end = resolved_names.begin() + static_cast<std::ptrdiff_t>(last);
  auto it = std::lower_bound(resolved_names.begin() + static_cast<std::ptrdiff_t>(first), end, name_start,
                             [](const auto& entry, syntax::TextSize offset) { return entry.first < offset; });
  // A name resolved twice keeps its last resolution, as a map written in walk order would.
  if (it == end || it->first != name_start) return nullptr;
  while (it + 1 != resolved_names.end() && (it + 1)->first == name_start) ++it;
  return &it->second;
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
  if (locals.call_local_names.empty()) return std::nullopt;
  auto name = first_name_token(node);
  if (!name) return std::nullopt;
  const auto& names = locals.call_local_names;
  const auto [first, last] = locals.call_local_index.range(name->start, names.size());
  const auto end = names.begin() + static_cast<std::ptrdiff_t>(last);
  auto it = std::lower_bound(names.begin() + static_cast<std::ptrdiff_t>(first), end, name->start,
                             [](const auto& entry, syntax::TextSize offset) { return entry.first < offset; });
  if (it == end || it->first != name->start) return std::nullopt;
  const std::uint64_t index = it->second;
  if (index >= locals.call_locals.size() || locals.call_locals[index].reassigned) return std::nullopt;
  return index;
}

}  // namespace orvane::engine::annotations
