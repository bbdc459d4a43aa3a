// Captured locals: the pre-pass over the tree and the entry versions of function bodies.
#include "engine/analysis/ir/captured_locals.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/analysis/ir/lowering.hpp"
#include "core/name_position_map.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Kinds that hold statements only inside a function literal somewhere below them (a
// return statement holds only its values).
bool is_expression_kind(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::ReturnStatement:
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

}  // namespace

// Named, not anonymous: the root scan holds the pass across calls.
namespace capture_prepass_detail {

using FunctionKey = std::optional<TextSize>;

struct VisibleLocal {
  std::string_view name;
  TextSize declaration = 0;
  FunctionKey function;
  bool parameter = false;
  // Its map entry once an assignment made it (map nodes stay put), and whether it was noted
  // as a local's: a local assigned many times is looked up by name once.
  CaptureEntry* entry = nullptr;
  bool noted = false;
  // Once indexed: the position of the latest visible local of the same name declared
  // before this one, else kNoVisibleLocal.
  std::uint32_t shadowed = 0;
};

constexpr std::uint32_t kNoVisibleLocal = ~std::uint32_t{0};

// One depth-first pass in text order, each node handled where it is met: the locals
// visible there are a stack that each block, function and loop cuts back to its mark.
class Prepass {
 public:
  explicit Prepass(const syntax::SyntaxTree& tree) : tree_(tree), source_(tree.source()) {
    for (std::size_t at = source_.find(kWord); at != std::string_view::npos; at = source_.find(kWord, at + 1))
      word_starts_.push_back(static_cast<TextSize>(at));
  }

  CaptureResult run() {
    visit(0, std::nullopt);
    return finish();
  }

  // The root block's visit split up: each child node of the root in order, then the end,
  // as visit(0) does when the root is a block.
  void visit_root_child(std::uint32_t node) {
    if (worth_visiting(node)) descend(node, std::nullopt);
  }
  CaptureResult finish() {
    cut_back(0);
    for (const auto& [key, entry] : result_.capture_map) result_.captured_names.insert(key.name);
    fill_reach();
    return std::move(result_);
  }

 private:
  struct Children {
    const syntax::ChildEntry* begin;
    const syntax::ChildEntry* end;
  };

  // Inlined into every visit: the name index's code tipped the compiler into a call per node.
  [[gnu::always_inline]] inline Children children_of(std::uint32_t node) const {
    const syntax::NodeRecord& d = tree_.node_record(node);
    const auto& all = tree_.children();
    if (std::size_t(d.children_start) + d.children_len > all.size()) [[unlikely]]
      syntax::tree_detail::child_slice_out_of_range();
    return Children{all.data() + d.children_start, all.data() + d.children_start + d.children_len};
  }

  TextSize start_of(std::uint32_t node) const {
    const TextSize start = tree_.node_record(node).start;
    return start == syntax::kNoStart ? 0 : start;
  }

  std::string_view token_text(std::uint32_t token) const { return syntax::SyntaxToken(&tree_, token).text(); }

  // An expression whose text has no `function` holds no function literal, so nothing the
  // pre-pass records: its subtree is skipped. Strings or comments naming it only cost a visit.
  // The word's places in the file are found once: its first place from the node's start on
  // tells whether the node's text holds it. Nodes come in text order, so that place is
  // found by stepping on from the last one (a search when a node starts before it).
  bool worth_visiting(std::uint32_t node) {
    if (!is_expression_kind(tree_.node_kind(node))) return true;
    const syntax::NodeRecord& d = tree_.node_record(node);
    if (d.start == syntax::kNoStart || d.end < d.start || d.end > source_.size()) return false;
    const std::size_t count = word_starts_.size();
    std::size_t& at = next_word_;
    if (at > 0 && word_starts_[at - 1] >= d.start)
      at = static_cast<std::size_t>(std::lower_bound(word_starts_.begin(), word_starts_.end(), d.start) -
                                    word_starts_.begin());
    while (at < count && word_starts_[at] < d.start) ++at;
    return at < count && std::size_t(word_starts_[at]) + kWord.size() <= d.end;
  }

  void descend(std::uint32_t node, FunctionKey key) {
    platform::grow_stack([&] { visit(node, key); });
  }

  // Kept inline in each visit: with the root scan as a second way in, the compiler stopped
  // inlining it on its own, a call per node.
  [[gnu::always_inline]] inline void visit_children(std::uint32_t node, FunctionKey key) {
    const Children kids = children_of(node);
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e)
      if (!e->is_token() && worth_visiting(e->index())) descend(e->index(), key);
  }

  // Locals declared from here on are gone once the stack is cut back to the mark.
  [[gnu::always_inline]] inline void cut_back(std::size_t mark) {
    if (mark < visible_.size()) forget_from(mark);
  }
  void forget_from(std::size_t mark) {
    if (indexed_)
      for (std::size_t i = visible_.size(); i-- > mark;)
        latest_by_name_.try_emplace(visible_[i].name, kNoVisibleLocal) = visible_[i].shadowed;
    visible_.resize(mark);
  }

  void declare(TextSize offset, std::string_view name, FunctionKey key, bool parameter = false) {
    visible_.push_back(VisibleLocal{name, offset, key, parameter, nullptr, false, kNoVisibleLocal});
    if (indexed_) index_latest(visible_.size() - 1);
  }

  // Makes the local at `position` the latest of its name, chained to the one it shadows.
  void index_latest(std::size_t position) {
    VisibleLocal& local = visible_[position];
    std::uint32_t& latest = latest_by_name_.try_emplace(local.name, kNoVisibleLocal);
    local.shadowed = latest;
    latest = static_cast<std::uint32_t>(position);
  }

  // The Name tokens of the node's name lists, each declared at `start`, in order.
  void declare_name_lists(const Children& kids, TextSize start, FunctionKey key) {
    for (const syntax::ChildEntry* list = kids.begin; list != kids.end; ++list) {
      if (list->is_token() || tree_.node_kind(list->index()) != SyntaxKind::NameList) continue;
      const Children names = children_of(list->index());
      for (const syntax::ChildEntry* name = names.begin; name != names.end; ++name)
        if (name->is_token() && tree_.token_kind(name->index()) == SyntaxKind::Name)
          declare(start, token_text(name->index()), key);
    }
  }

  // The latest visible local of the name: the last few are searched in place, the others
  // through an index by name, made the first time a search passes them (many locals of
  // one block, such as a file's local functions, would make every search long).
  VisibleLocal* latest_visible(std::string_view name) {
    constexpr std::size_t NEAR = 32;
    const std::size_t count = visible_.size();
    for (std::size_t k = 1; k <= std::min(count, NEAR); ++k)
      if (visible_[count - k].name == name) return &visible_[count - k];
    if (count <= NEAR) return nullptr;
    if (!indexed_) {
      for (std::size_t i = 0; i < count; ++i) index_latest(i);
      indexed_ = true;
    }
    const std::uint32_t* latest = latest_by_name_.find(name);
    return !latest || *latest == kNoVisibleLocal ? nullptr : &visible_[*latest];
  }

  void record_assignment(std::string_view name, std::uint32_t node, FunctionKey key) {
    VisibleLocal* const local = latest_visible(name);
    if (!local) return;
    const syntax::NodeRecord& d = tree_.node_record(node);
    const syntax::TextRange range =
        d.start == syntax::kNoStart ? syntax::TextRange{0, 0} : syntax::TextRange{d.start, d.end};
    if (!local->entry) {
      auto [entry, created] = result_.capture_map.try_emplace(CaptureKey{local->declaration, std::string(name)});
      if (created) entry->second.declaring_function = local->function;
      local->entry = &entry->second;
    }
    local->entry->sites.push_back(AssignmentSite{key, range.start, range.end});
    if (!local->parameter && !local->noted) {
      local_entries_.insert(local->entry);
      local->noted = true;
    }
  }

  void visit(std::uint32_t node, FunctionKey key) {
    switch (tree_.node_kind(node)) {
      case SyntaxKind::Block: {
        const std::size_t mark = visible_.size();
        visit_children(node, key);
        cut_back(mark);
        return;
      }
      case SyntaxKind::FunctionDefinition:
        return visit_function(node, key);
      case SyntaxKind::ForCountLoop:
      case SyntaxKind::ForInLoop:
        return visit_loop(node, key);
      case SyntaxKind::AssignStatement: {
        const Children kids = children_of(node);
        for (const syntax::ChildEntry* list = kids.begin; list != kids.end; ++list) {
          if (list->is_token() || tree_.node_kind(list->index()) != SyntaxKind::VariableList) continue;
          const Children targets = children_of(list->index());
          for (const syntax::ChildEntry* target = targets.begin; target != targets.end; ++target) {
            if (target->is_token() || tree_.node_kind(target->index()) != SyntaxKind::NameRef) continue;
            if (const std::optional<std::uint32_t> name = first_name_token(target->index()))
              record_assignment(token_text(*name), node, key);
          }
        }
        return visit_children(node, key);
      }
      case SyntaxKind::LocalAssignStatement: {
        const Children kids = children_of(node);
        declare_name_lists(kids, start_of(node), key);
        for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e)
          if (!e->is_token() && tree_.node_kind(e->index()) == SyntaxKind::ExpressionList && worth_visiting(e->index()))
            descend(e->index(), key);
        return;
      }
      default:
        return visit_children(node, key);
    }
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

  std::optional<std::uint32_t> first_name_token(std::uint32_t node) const {
    const Children kids = children_of(node);
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e)
      if (e->is_token() && tree_.token_kind(e->index()) == SyntaxKind::Name) return e->index();
    return std::nullopt;
  }

  void visit_function(std::uint32_t node, FunctionKey key) {
    const Children kids = children_of(node);
    std::optional<std::uint32_t> name = first_name_token(node);
    bool is_local = false;
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e) {
      if (e->is_token()) {
        is_local = is_local || tree_.token_kind(e->index()) == SyntaxKind::LocalKeyword;
      } else if (!name && tree_.node_kind(e->index()) == SyntaxKind::NameRef) {
        name = first_name_token(e->index());
      }
    }
    const TextSize own = start_of(node);
    // `local function f(f)`: the name and the parameter share one entry, kept as a local's.
    const std::string_view name_text = name ? token_text(*name) : std::string_view{};
    const std::string_view local_name = name && is_local ? name_text : std::string_view{};
    if (name) {
      if (is_local)
        declare(own, name_text, key);
      else
        record_assignment(name_text, node, key);
    }
    const std::size_t mark = visible_.size();
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e) {
      if (e->is_token() || tree_.node_kind(e->index()) != SyntaxKind::ParameterList) continue;
      const Children params = children_of(e->index());
      for (const syntax::ChildEntry* p = params.begin; p != params.end; ++p) {
        if (!p->is_token() || tree_.token_kind(p->index()) != SyntaxKind::Parameter) continue;
        const std::string_view text = token_text(p->index());
        declare(own, text, own, text != local_name);
      }
    }
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e)
      if (!e->is_token() && tree_.node_kind(e->index()) == SyntaxKind::Block) descend(e->index(), own);
    cut_back(mark);
  }

  void visit_loop(std::uint32_t node, FunctionKey key) {
    const Children kids = children_of(node);
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e)
      if (!e->is_token() && tree_.node_kind(e->index()) != SyntaxKind::Block && worth_visiting(e->index()))
        descend(e->index(), key);
    const std::size_t mark = visible_.size();
    const TextSize start = start_of(node);
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e)
      if (e->is_token() && tree_.token_kind(e->index()) == SyntaxKind::Name)
        declare(start, token_text(e->index()), key);
    declare_name_lists(kids, start, key);
    for (const syntax::ChildEntry* e = kids.begin; e != kids.end; ++e) {
      if (e->is_token() || tree_.node_kind(e->index()) != SyntaxKind::Block) continue;
      descend(e->index(), key);
      break;
    }
    cut_back(mark);
  }

  static constexpr std::string_view kWord = "function";

  const syntax::SyntaxTree& tree_;
  const std::string_view source_;
  // Where `function` stands in the source, ascending, and the first place at or after the
  // start of the node asked last.
  std::vector<TextSize> word_starts_;
  std::size_t next_word_ = 0;
  std::vector<VisibleLocal> visible_;
  // The position in `visible_` of each name's latest local, once a search needed them;
  // the older ones are chained through `VisibleLocal::shadowed` (a list per name cost an
  // allocation for each of a block's many locals).
  core::NamePositionMap latest_by_name_;
  bool indexed_ = false;
  // Entries with a site assigning a local other than a parameter (nodes of the map stay put).
  std::unordered_set<const CaptureEntry*> local_entries_;
  CaptureResult result_;
};

}  // namespace capture_prepass_detail

CaptureResult capture_prepass(const syntax::SyntaxTree& tree) {
  if (tree.nodes().empty()) return {};
  return capture_prepass_detail::Prepass(tree).run();
}

RootCaptureScan::RootCaptureScan(const syntax::SyntaxTree& tree)
    : prepass_(std::make_unique<capture_prepass_detail::Prepass>(tree)) {}

RootCaptureScan::~RootCaptureScan() = default;

void RootCaptureScan::visit(std::uint32_t root_child) { prepass_->visit_root_child(root_child); }

CaptureResult RootCaptureScan::finish() { return prepass_->finish(); }

bool site_is_relevant(const AssignmentSite& site, const CaptureEntry& entry, TextSize function_start,
                      bool visible_is_nil) {
  if (site.function == entry.declaring_function && site.end <= function_start) return false;
  if (!visible_is_nil && site.start <= function_start && function_start < site.end) return false;
  return true;
}

bool entry_versions_possible(const std::vector<CaptureReach>& reach, TextSize function_start) {
  auto after = std::upper_bound(reach.begin(), reach.end(), function_start,
                                [](TextSize start, const CaptureReach& r) { return start < r.declaration; });
  if (after == reach.begin()) return false;
  const CaptureReach& upto = *(after - 1);
  return upto.foreign_site || upto.own_site_end > function_start;
}

void make_entry_versions(AnalysisContext& ctx, EntryVersionIndex& index, FunctionIndex function,
                         const SyntaxNode& block, ScopeIndex scope) {
  const IrState& state = ctx.ir_state;
  const TextSize function_start = ctx.function(function).def_node.start;
  // A local visible at the body's start was declared before it; a site that the check
  // below could find relevant is in another function or ends after that start.
  if (!entry_versions_possible(state.capture_reach, function_start)) return;
  // The symbols already looked at: a body reads few captured locals, so a short list is
  // searched in place and a set made only past it (a set cost allocations per body).
  constexpr std::size_t FEW_HANDLED = 16;
  std::array<SymbolIndex, FEW_HANDLED> handled_few;
  std::size_t few_count = 0;
  model::IdSet<SymbolIndex> handled_many;
  const auto first_time = [&](SymbolIndex symbol) {
    if (!handled_many.empty()) return handled_many.insert(symbol).second;
    const auto few_end = handled_few.begin() + static_cast<std::ptrdiff_t>(few_count);
    if (std::find(handled_few.begin(), few_end, symbol) != few_end) return false;
    if (few_count < FEW_HANDLED) {
      handled_few[few_count++] = symbol;
    } else {
      handled_many.insert(handled_few.begin(), handled_few.end());
      handled_many.insert(symbol);
    }
    return true;
  };
  std::vector<EntryVersionIndex::ToCreate>& to_create = index.to_create_room();
  to_create.clear();
  for (const std::string_view name : name_views_read_in(block, index.names_room())) {
    if (!state.captured_names.contains(name)) continue;
    const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
    if (!symbol) continue;
    if (!first_time(*symbol)) continue;
    if (symbol->is_global() || !ctx.local_symbols.contains(*symbol)) continue;
    if (ctx.param_symbols.contains(*symbol) || ctx.ir.declared_local_types.contains(*symbol) ||
        ctx.ir.symbol_classes.contains(*symbol))
      continue;
    const std::uint64_t visible = index.visible_at_entry(ctx, *symbol, scope);
    const std::uint64_t declared = index.latest_marked(ctx, *symbol, visible);
    const auto entry = state.capture_map.find(CaptureKey{ctx.version(*symbol, declared).def.start, std::string(name)});
    if (entry == state.capture_map.end()) continue;
    const bool visible_is_nil = version_is_nil(ctx, *symbol, visible);
    if (index.any_site_relevant(entry->second, function_start, visible_is_nil))
      to_create.push_back(EntryVersionIndex::ToCreate{*symbol, visible, entry->second.sites.size()});
  }
  for (const auto& [symbol, outer, sites] : to_create) {
    // A local captured by many bodies gets a version at each site and at each body's entry:
    // its list is sized for about that many once (the room never shrinks, so this happens
    // once), instead of growth moving the long list through the cache again and again.
    std::vector<SymbolVersion>& versions = ctx.symbol_mut(symbol).versions;
    if (versions.capacity() < 2 * sites) versions.reserve(versions.size() + 2 * sites);
    const ExprId reference = ctx.push_expr(Expr::SymbolRef{symbol, outer});
    const DefNode def = ctx.version(symbol, outer).def;
    const std::uint64_t created = append_version(ctx, symbol, def, scope, reference);
    ctx.synthetic_versions.insert({symbol, created});
    ctx.ir_state.entry_version_sources.push_back(
        EntryVersionRecord{symbol, created, EntryVersionSource{outer, reference, scope, false}});
  }
}

}  // namespace orvane::engine::analysis::ir
