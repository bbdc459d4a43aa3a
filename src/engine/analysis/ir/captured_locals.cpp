// Captured locals: the pre-pass over the tree and the entry versions of function bodies.
#include "engine/analysis/ir/captured_locals.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

using FunctionKey = std::optional<TextSize>;

struct WorkItem {
  enum class Kind : std::uint8_t { Visit, Declare, OpenMark, CloseMark };
  Kind kind = Kind::Visit;
  std::uint32_t node = 0;
  FunctionKey key;
  TextSize offset = 0;
  std::string_view name;
  bool parameter = false;
};

struct VisibleLocal {
  std::string_view name;
  TextSize declaration = 0;
  FunctionKey function;
  bool parameter = false;
  // Its map entry once an assignment made it (map nodes stay put), and whether it was noted
  // as a local's: a local assigned many times is looked up by name once.
  CaptureEntry* entry = nullptr;
  bool noted = false;
};

TextSize start_of(const SyntaxNode& node) { return node.text_range().value_or(syntax::TextRange{0, 0}).start; }

// Kinds that hold statements only inside a function literal somewhere below them.
bool is_expression_kind(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::FunctionCall:
    case SyntaxKind::VariableList:
    case SyntaxKind::NameList:
    case SyntaxKind::ExpressionList:
    case SyntaxKind::BinaryExpression:
    case SyntaxKind::UnaryExpression:
    case SyntaxKind::GroupedExpression:
    case SyntaxKind::ArgumentList:
    case SyntaxKind::ParameterList:
    case SyntaxKind::TableConstructor:
    case SyntaxKind::Condition:
    case SyntaxKind::Field:
    case SyntaxKind::Literal:
    case SyntaxKind::NameRef:
    case SyntaxKind::DotAccess:
    case SyntaxKind::MethodCall:
    case SyntaxKind::BracketAccess:
      return true;
    default:
      return false;
  }
}

// An expression whose text has no `function` holds no function literal, so nothing the
// pre-pass records: its subtree is skipped. Strings or comments naming it only cost a visit.
bool worth_visiting(const syntax::SyntaxTree& tree, std::uint32_t node) {
  if (!is_expression_kind(tree.node_kind(node))) return true;
  return SyntaxNode(&tree, node).text().find("function") != std::string_view::npos;
}

class Prepass {
 public:
  explicit Prepass(const syntax::SyntaxTree& tree) : tree_(tree) {}

  CaptureResult run() {
    work_.push_back(visit(tree_.root(), std::nullopt));
    while (!work_.empty()) {
      const WorkItem item = work_.back();
      work_.pop_back();
      switch (item.kind) {
        case WorkItem::Kind::OpenMark:
          marks_.push_back(visible_.size());
          break;
        case WorkItem::Kind::CloseMark:
          if (marks_.empty()) {
            visible_.clear();
          } else {
            if (marks_.back() < visible_.size()) visible_.resize(marks_.back());
            marks_.pop_back();
          }
          break;
        case WorkItem::Kind::Declare:
          visible_.push_back(VisibleLocal{item.name, item.offset, item.key, item.parameter, nullptr, false});
          break;
        case WorkItem::Kind::Visit:
          visit_node(SyntaxNode(&tree_, item.node), item.key);
          break;
      }
    }
    for (const auto& [key, entry] : result_.capture_map) result_.captured_names.insert(key.name);
    fill_reach();
    return std::move(result_);
  }

 private:
  static WorkItem visit(const SyntaxNode& node, FunctionKey key) {
    return WorkItem{WorkItem::Kind::Visit, node.index(), key, 0, {}, false};
  }
  static WorkItem declare(TextSize offset, std::string_view name, FunctionKey key, bool parameter = false) {
    return WorkItem{WorkItem::Kind::Declare, 0, key, offset, name, parameter};
  }
  static WorkItem mark(WorkItem::Kind kind) { return WorkItem{kind, 0, std::nullopt, 0, {}, false}; }

  // Items are pushed in the order they run; the stack takes them reversed.
  void schedule(std::vector<WorkItem>& items) { work_.insert(work_.end(), items.rbegin(), items.rend()); }

  void children(const SyntaxNode& node, FunctionKey key, std::vector<WorkItem>& out) {
    const syntax::ChildRange kids = node.children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const syntax::ChildEntry e = kids[i].entry();
      if (!e.is_token() && worth_visiting(tree_, e.index()))
        out.push_back(WorkItem{WorkItem::Kind::Visit, e.index(), key, 0, {}, false});
    }
  }

  // The common case, children only: straight onto the work stack, last child first, as
  // `schedule` would order them.
  void schedule_children(const SyntaxNode& node, FunctionKey key) {
    const syntax::ChildRange kids = node.children();
    for (std::size_t i = kids.size(); i > 0; --i) {
      const syntax::ChildEntry e = kids[i - 1].entry();
      if (!e.is_token() && worth_visiting(tree_, e.index()))
        work_.push_back(WorkItem{WorkItem::Kind::Visit, e.index(), key, 0, {}, false});
    }
  }

  void record_assignment(std::string_view name, const SyntaxNode& node, FunctionKey key) {
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
      if (it->name != name) continue;
      const syntax::TextRange range = node.text_range().value_or(syntax::TextRange{0, 0});
      if (!it->entry) {
        auto [entry, created] = result_.capture_map.try_emplace(CaptureKey{it->declaration, std::string(name)});
        if (created) entry->second.declaring_function = it->function;
        it->entry = &entry->second;
      }
      it->entry->sites.push_back(AssignmentSite{key, range.start, range.end});
      if (!it->parameter && !it->noted) {
        local_entries_.insert(it->entry);
        it->noted = true;
      }
      return;
    }
  }

  void visit_node(const SyntaxNode& node, FunctionKey key) {
    // One scratch list for every node: visits never nest, the work stack takes the items.
    std::vector<WorkItem>& items = items_;
    items.clear();
    switch (node.kind()) {
      case SyntaxKind::Block:
        items.push_back(mark(WorkItem::Kind::OpenMark));
        children(node, key, items);
        items.push_back(mark(WorkItem::Kind::CloseMark));
        break;
      case SyntaxKind::FunctionDefinition:
        visit_function(node, key, items);
        break;
      case SyntaxKind::ForCountLoop:
      case SyntaxKind::ForInLoop:
        visit_loop(node, key, items);
        break;
      case SyntaxKind::AssignStatement:
        for (SyntaxElement list : node.children()) {
          if (!list.is_node() || list.kind() != SyntaxKind::VariableList) continue;
          for (SyntaxElement target : list.as_node().children()) {
            if (!target.is_node() || target.kind() != SyntaxKind::NameRef) continue;
            if (std::optional<syntax::SyntaxToken> name = first_name_token(target.as_node()))
              record_assignment(name->text(), node, key);
          }
        }
        children(node, key, items);
        break;
      case SyntaxKind::LocalAssignStatement: {
        const TextSize start = start_of(node);
        for (SyntaxElement list : node.children()) {
          if (!list.is_node() || list.kind() != SyntaxKind::NameList) continue;
          for (SyntaxElement name : list.as_node().children())
            if (name.is_token() && name.kind() == SyntaxKind::Name)
              items.push_back(declare(start, name.as_token().text(), key));
        }
        for (SyntaxElement e : node.children())
          if (e.is_node() && e.kind() == SyntaxKind::ExpressionList && worth_visiting(tree_, e.as_node().index()))
            items.push_back(visit(e.as_node(), key));
        break;
      }
      default:
        schedule_children(node, key);
        return;
    }
    schedule(items);
  }

  // Sorted by declaration, then each entry folds in the ones before it, so the map's order
  // does not show. Parameters never get entry versions: entries assigned only through
  // one reach nothing.
  void fill_reach() {
    std::vector<CaptureReach>& reach = result_.reach;
    reach.reserve(local_entries_.size());
    for (const auto& [key, entry] : result_.capture_map) {
      if (!local_entries_.contains(&entry)) continue;
      CaptureReach r{key.declaration, false, 0};
      for (const AssignmentSite& site : entry.sites) {
        if (site.function == entry.declaring_function)
          r.own_site_end = std::max(r.own_site_end, site.end);
        else
          r.foreign_site = true;
      }
      reach.push_back(r);
    }
    std::sort(reach.begin(), reach.end(), [](const CaptureReach& a, const CaptureReach& b) {
      return a.declaration < b.declaration;
    });
    for (std::size_t i = 1; i < reach.size(); ++i) {
      reach[i].foreign_site = reach[i].foreign_site || reach[i - 1].foreign_site;
      reach[i].own_site_end = std::max(reach[i].own_site_end, reach[i - 1].own_site_end);
    }
  }

  static std::optional<syntax::SyntaxToken> first_name_token(const SyntaxNode& node) {
    for (SyntaxElement e : node.children())
      if (e.is_token() && e.kind() == SyntaxKind::Name) return e.as_token();
    return std::nullopt;
  }

  void visit_function(const SyntaxNode& node, FunctionKey key, std::vector<WorkItem>& items) {
    std::optional<syntax::SyntaxToken> name = first_name_token(node);
    bool is_local = false;
    for (SyntaxElement e : node.children()) {
      if (!name && e.is_node() && e.kind() == SyntaxKind::NameRef) name = first_name_token(e.as_node());
      is_local = is_local || (e.is_token() && e.kind() == SyntaxKind::LocalKeyword);
    }
    const TextSize own = start_of(node);
    // `local function f(f)`: the name and the parameter share one entry, kept as a local's.
    const std::string_view local_name = name && is_local ? name->text() : std::string_view{};
    if (name) {
      if (is_local)
        visible_.push_back(VisibleLocal{name->text(), own, key});
      else
        record_assignment(name->text(), node, key);
    }
    items.push_back(mark(WorkItem::Kind::OpenMark));
    for (SyntaxElement e : node.children()) {
      if (!e.is_node() || e.kind() != SyntaxKind::ParameterList) continue;
      for (SyntaxElement p : e.as_node().children())
        if (p.is_token() && p.kind() == SyntaxKind::Parameter)
          items.push_back(declare(own, p.as_token().text(), own, p.as_token().text() != local_name));
    }
    for (SyntaxElement e : node.children())
      if (e.is_node() && e.kind() == SyntaxKind::Block) items.push_back(visit(e.as_node(), own));
    items.push_back(mark(WorkItem::Kind::CloseMark));
  }

  void visit_loop(const SyntaxNode& node, FunctionKey key, std::vector<WorkItem>& items) {
    for (SyntaxElement e : node.children())
      if (e.is_node() && e.kind() != SyntaxKind::Block && worth_visiting(tree_, e.as_node().index()))
        items.push_back(visit(e.as_node(), key));
    items.push_back(mark(WorkItem::Kind::OpenMark));
    const TextSize start = start_of(node);
    for (SyntaxElement e : node.children())
      if (e.is_token() && e.kind() == SyntaxKind::Name) items.push_back(declare(start, e.as_token().text(), key));
    for (SyntaxElement e : node.children()) {
      if (!e.is_node() || e.kind() != SyntaxKind::NameList) continue;
      for (SyntaxElement n : e.as_node().children())
        if (n.is_token() && n.kind() == SyntaxKind::Name) items.push_back(declare(start, n.as_token().text(), key));
    }
    if (std::optional<SyntaxNode> body = node.block()) items.push_back(visit(*body, key));
    items.push_back(mark(WorkItem::Kind::CloseMark));
  }

  const syntax::SyntaxTree& tree_;
  std::vector<WorkItem> work_;
  std::vector<WorkItem> items_;
  std::vector<VisibleLocal> visible_;
  std::vector<std::size_t> marks_;
  // Entries with a site assigning a local other than a parameter (nodes of the map stay put).
  std::unordered_set<const CaptureEntry*> local_entries_;
  CaptureResult result_;
};

// Whether an assignment site can change what the body sees after it was entered.
bool site_is_relevant(const AssignmentSite& site, const CaptureEntry& entry, TextSize function_start,
                      bool visible_is_nil) {
  if (site.function == entry.declaring_function && site.end <= function_start) return false;
  if (!visible_is_nil && site.start <= function_start && function_start < site.end) return false;
  return true;
}

}  // namespace

CaptureResult capture_prepass(const syntax::SyntaxTree& tree) {
  if (tree.nodes().empty()) return {};
  return Prepass(tree).run();
}

bool entry_versions_possible(const std::vector<CaptureReach>& reach, TextSize function_start) {
  auto after = std::upper_bound(reach.begin(), reach.end(), function_start,
                                [](TextSize start, const CaptureReach& r) { return start < r.declaration; });
  if (after == reach.begin()) return false;
  const CaptureReach& upto = *(after - 1);
  return upto.foreign_site || upto.own_site_end > function_start;
}

void make_entry_versions(AnalysisContext& ctx, FunctionIndex function, const SyntaxNode& block, ScopeIndex scope) {
  const IrState& state = ctx.ir_state;
  const TextSize function_start = ctx.function(function).def_node.start;
  // A local visible at the body's start was declared before it; a site that the check
  // below could find relevant is in another function or ends after that start.
  if (!entry_versions_possible(state.capture_reach, function_start)) return;
  model::IdSet<SymbolIndex> handled;
  std::vector<std::pair<SymbolIndex, std::uint64_t>> to_create;
  for (const std::string_view name : name_views_read_in(block)) {
    if (!state.captured_names.contains(name)) continue;
    const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
    if (!symbol) continue;
    if (!handled.insert(*symbol).second) continue;
    if (symbol->is_global() || !ctx.local_symbols.contains(*symbol)) continue;
    if (ctx.param_symbols.contains(*symbol) || ctx.ir.declared_local_types.contains(*symbol) ||
        ctx.ir.symbol_classes.contains(*symbol))
      continue;
    const std::uint64_t visible = visible_version(ctx, *symbol, scope);
    const std::uint64_t declared = latest_marked_version(ctx, *symbol, visible);
    const auto entry = state.capture_map.find(CaptureKey{ctx.version(*symbol, declared).def.start, std::string(name)});
    if (entry == state.capture_map.end()) continue;
    const bool visible_is_nil = version_is_nil(ctx, *symbol, visible);
    const std::vector<AssignmentSite>& sites = entry->second.sites;
    if (std::any_of(sites.begin(), sites.end(), [&](const AssignmentSite& site) {
          return site_is_relevant(site, entry->second, function_start, visible_is_nil);
        }))
      to_create.emplace_back(*symbol, visible);
  }
  for (const auto& [symbol, outer] : to_create) {
    const ExprId reference = ctx.push_expr(Expr::SymbolRef{symbol, outer});
    const DefNode def = ctx.version(symbol, outer).def;
    const std::uint64_t created = append_version(ctx, symbol, def, scope, reference);
    ctx.synthetic_versions.insert({symbol, created});
    ctx.ir_state.entry_version_sources.insert_or_assign({symbol, created},
                                                        EntryVersionSource{outer, reference, scope, false});
  }
}

}  // namespace orvane::engine::analysis::ir
