// AnalysisContext: one file's analysis while it is built (AnalysisData plus builder
// state), and FileAnalysis: the finished result that diagnostics and queries read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/model/expr_id_bits.hpp"
#include "engine/analysis/model/once_cell.hpp"
#include "engine/analysis/scope_chain_index.hpp"
#include "engine/annotations/generics.hpp"

namespace orvane::engine::analysis {

// A function body the statement walk still has to walk.
struct PendingBody {
  ScopeIndex scope;
  std::uint32_t block_node = 0;
  std::optional<FunctionIndex> function;
  friend bool operator==(const PendingBody&, const PendingBody&) = default;
};

// A name token's SymbolRef expression and its start offset.
struct SymbolReference {
  ExprId expr;
  TextSize offset = 0;
  friend bool operator==(const SymbolReference&, const SymbolReference&) = default;
};

// Each symbol's SymbolReferences in the order they were made, kept in one list and
// chained per symbol: every name read appends one entry, and a list of its own per symbol
// grew by copies in small steps for the many symbols read only a few times. Each entry
// links back to the symbol's previous one, so an append writes only its own entry; the
// few readers walk a chain back and turn it round. Entries sit in blocks that never move.
// File-local symbols find their chain by id (a hash probe per read would cost more than
// the append); store symbols, read far less, by key.
class SymbolReferenceIndex {
 public:
  // Appends the symbol's next reference; true when it is the symbol's first.
  bool add(SymbolIndex symbol, SymbolReference reference) {
    std::uint32_t& last = last_of(symbol);
    if ((count_ & BLOCK_MASK) == 0) [[unlikely]] add_block();
    blocks_.back().push_back(Entry{reference.expr, reference.offset, last});
    const bool first = last == NONE;
    last = static_cast<std::uint32_t>(count_++);
    return first;
  }
  // The symbol's references in the order they were made; empty when it was never read.
  std::vector<SymbolReference> references(SymbolIndex symbol) const {
    std::vector<SymbolReference> out;
    for (std::uint32_t at = find_last(symbol); at != NONE;) {
      const Entry& e = blocks_[at >> BLOCK_BITS][at & BLOCK_MASK];
      out.push_back(SymbolReference{e.expr, e.offset});
      at = e.previous;
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

  SymbolReferenceIndex() = default;
  SymbolReferenceIndex(const SymbolReferenceIndex&) = default;
  SymbolReferenceIndex& operator=(const SymbolReferenceIndex&) = default;
  // A moved-from index is empty, its counts with it.
  SymbolReferenceIndex(SymbolReferenceIndex&& other) noexcept
      : blocks_(std::move(other.blocks_)), count_(std::exchange(other.count_, 0)), local_(std::move(other.local_)),
        local_count_(std::exchange(other.local_count_, 0)), global_(std::move(other.global_)) {}
  SymbolReferenceIndex& operator=(SymbolReferenceIndex&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    count_ = std::exchange(other.count_, 0);
    local_ = std::move(other.local_);
    local_count_ = std::exchange(other.local_count_, 0);
    global_ = std::move(other.global_);
    return *this;
  }

 private:
  static constexpr std::uint32_t NONE = 0xFFFFFFFFu;
  static constexpr unsigned BLOCK_BITS = 10;
  static constexpr std::size_t BLOCK_MASK = (std::size_t{1} << BLOCK_BITS) - 1;

  struct Entry {
    ExprId expr;
    TextSize offset = 0;
    std::uint32_t previous = NONE;
  };

  // Made with room for a whole block, so its appends never move it.
  [[gnu::noinline]] void add_block() { blocks_.emplace_back().reserve(BLOCK_MASK + 1); }

  // The position of the symbol's last entry, made NONE on first use.
  std::uint32_t& last_of(SymbolIndex symbol) {
    if (symbol.is_global()) return global_.try_emplace(symbol, NONE).first->second;
    const std::size_t at = static_cast<std::size_t>(symbol.value());
    // The count is kept: the list's own size costs two loads and a shift per read.
    if (at >= local_count_) [[unlikely]] {
      local_.resize(at + 1, NONE);
      local_count_ = at + 1;
    }
    return local_[at];
  }
  std::uint32_t find_last(SymbolIndex symbol) const {
    if (symbol.is_global()) {
      const auto it = global_.find(symbol);
      return it == global_.end() ? NONE : it->second;
    }
    const std::size_t at = static_cast<std::size_t>(symbol.value());
    return at < local_.size() ? local_[at] : NONE;
  }

  std::vector<std::vector<Entry>> blocks_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> local_;
  std::size_t local_count_ = 0;
  IdMap<SymbolIndex, std::uint32_t> global_;
};

struct AnalysisContext : AnalysisData {
  // ---- builder state (released by into_result)
  std::optional<FunctionIndex> current_function;
  std::vector<PendingBody> pending_bodies;
  annotations::GenericExpansionStack expansion_stack;
  std::vector<std::vector<SymbolIndex>> symbol_groups;
  SymbolReferenceIndex symbol_references;
  ExprIdBits conditional_exprs;
  bool implicit_protected_prefix = false;
  bool lowering_declared_shape = false;
  // Type names resolve in the store before the file while set.
  bool prefer_stub_types = false;
  // The tree whose text was searched for `@as` (held, so the address stays its own),
  // and whether it was found: without it no expression of the tree has a cast.
  std::shared_ptr<const syntax::SyntaxTree> cast_scan_tree;
  bool cast_scan_found = false;
  IrState ir_state;
  // Skip links for the name lookups of names.hpp; they catch up on the lists themselves.
  mutable ScopeChainIndex scope_chain;
  ResolveState resolve_state;
  CallResolutionState call_state;
  NarrowingState narrowing_state;

  // Appends and returns the new own id (the list's length before); ids are never reused.
  // Takes an Expr or one of its alternatives, built in place in the list.
  template <class T>
  ExprId push_expr(T&& expr) {
    const ExprId id(exprs.size());
    exprs.emplace_back(std::forward<T>(expr));
    return id;
  }
  // Appends a default alternative T and gives its id with the alternative to fill in
  // at once (before any other append): a string or list it holds is then written where
  // it stays instead of built aside and moved.
  template <class T>
  std::pair<ExprId, T&> push_expr_in_place() {
    const ExprId id(exprs.size());
    Expr& e = exprs.emplace_back(std::in_place_type<T>);
    return {id, *e.as<T>()};
  }
  // Opens a scope: its version_mark takes the order counter, which then grows.
  ScopeIndex open_scope(std::optional<ScopeIndex> parent, bool is_loop = false);

  // Own records for changing; a shared id stops the unit of work (the store is
  // never written: change shared symbols and functions through their copies).
  Symbol& symbol_mut(SymbolIndex id);
  Function& function_mut(FunctionIndex id);
  TableInfo& table_mut(TableIndex id);
  Scope& scope_mut(ScopeIndex id);
  Expr& expr_mut(ExprId id);
  // The file's copy of a shared symbol or function, cloned from the store on first use.
  Symbol& shared_symbol_copy(SymbolIndex id);
  Function& shared_function_copy(FunctionIndex id);
};

// Table id to the tables that list it among their parents.
using DerivedTables = IdMap<TableIndex, std::vector<TableIndex>>;

struct FileAnalysis : AnalysisData {
  // The diagnostic codes that plug-ins reported for the file; empty when made.
  std::vector<std::string> plugin_codes;
  // Built on first use; several threads may read one result.
  OnceCell<DerivedTables> derived_tables;
  // Kept from the build for the cross-file harvest: `t[k] = v` writes in source order,
  // and the tables merged into a class table (source to target).
  std::vector<DynamicKeyWrite> indexed_writes;
  IdMap<TableIndex, TableIndex> merged_tables;
  // Not stored, and no build step fills them yet (the path report reads them): a file table
  // to the table it stands for, and a value expression to a (kind, expression) link.
  IdMap<TableIndex, TableIndex> table_redirects;
  IdMap<ExprId, std::pair<std::uint8_t, ExprId>> expr_links;
};

// A fresh context over `store`: empty tables, the order counter at 0, no hidden
// range, the name views over the store's maps, `global_table` from the store's
// `_G`, then the root scope (no parent, version_mark 0), leaving the counter at 1.
AnalysisContext new_context(StoreRef store, std::shared_ptr<const syntax::SyntaxTree> tree);

// Ends the analysis: the resolver's memo becomes `expr_type_memo` (one optional
// type per expression of the resolution's set-up), the AnalysisData moves over
// whole, the builder state (with the resolver's working state) is released.
FileAnalysis into_result(AnalysisContext&& context);

}  // namespace orvane::engine::analysis
