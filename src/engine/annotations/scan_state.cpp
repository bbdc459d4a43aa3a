// ScanState: the scan's working state, its views and the doc-comment blocks it reads once.
#include "engine/annotations/scan_state.hpp"

#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/function_record.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

// Answers what the scan phases ask of their shared state, doing the costly reads on first need and
// keeping the results. A doc-comment request tries the in-line `annotation_block` first; what it
// can't answer comes to `read_annotation_block`, whose marks by node index choose between the
// empty block, a stored one and a fresh parse. Function records take their doc block by the same
// route. The tree and the creators are held by reference, so both must outlive the state.
ScanState::ScanState(const syntax::SyntaxTree& tree_, syntax::SyntaxNode root,
                     const std::optional<std::filesystem::path>& path, bool no_implicit_protected,
                     const GlobalCreators& creators)
    : tree(tree_),
      scan_root(root),
      source_path(path),
      implicit_protected(!no_implicit_protected),
      global_creators(creators) {}

ScanContext ScanState::context() const {
  return ScanContext{local_classes,       local_type_names,   local_first_decl,          locals_without_value,
                     cached_global_names, local_path_aliases, constructed_class_locals, addon_ns_var};
}

ValueKindContext ScanState::value_kind_context() const {
  return ValueKindContext{context(), call_value_kinds, call_root_names};
}

// The kind cache is handed out only once `file_facts_done` is set; a kind kept earlier could rest
// on half-filled maps.
ScanMaps ScanState::scan_maps() const {
  return ScanMaps{value_kind_context(), local_type_annotations,  call_result_types,
                  local_literal_types,  function_locals,
                  table_locals,         table_field_assignments, local_table_constructors,
                  file_facts_done ? &table_local_kinds : nullptr};
}

CallValueContext ScanState::call_value_context() const { return CallValueContext{context(), local_bindings}; }

const ScanNodeIndex& ScanState::node_index() {
  if (!node_index_) node_index_.emplace(tree);
  return *node_index_;
}

const AnnotationBlock ScanState::kEmptyBlock;

const AnnotationBlock& ScanState::read_annotation_block(const syntax::SyntaxNode& statement) {
  const AnnotationBlock& kEmpty = kEmptyBlock;
  const std::uint32_t index = statement.index();
  // Pairs with `last_block_`, which each return below sets: the in-line path returns that pointer
  // whenever the index matches.
  last_statement_ = index;
  if (comment_runs_.empty()) comment_runs_.resize(tree.nodes().size(), CommentRun::Unknown);
  // With 10 nodes, index 9 has a mark and index 10 gets null, leaving only `blocks_` to remember
  // it.
  CommentRun* known = index < comment_runs_.size() ? &comment_runs_[index] : nullptr;
  // Most statements have no comment above them; they cost one look and no entry.
  if (known && *known == CommentRun::None) return *(last_block_ = &kEmpty);
  // `Parsed` promises an entry in `blocks_`, so the find is not tested. Map nodes stay put on
  // rehash, which keeps `last_block_` valid.
  if (known && *known == CommentRun::Parsed) return *(last_block_ = &blocks_.find(index)->second);
  if (!has_comment_run_above(statement)) {
    if (known) *known = CommentRun::None;
    return *(last_block_ = &kEmpty);
  }
  if (known) *known = CommentRun::Parsed;
  // Parsed straight into the map's node: a block is large, and moving one costs as much as a copy.
  struct Parsed {
    const syntax::SyntaxNode& statement;
    operator AnnotationBlock() const { return collect_annotation_block(statement); }
  };
  auto it = blocks_.try_emplace(index, Parsed{statement}).first;
  return *(last_block_ = &it->second);
}

// Also primes the last-statement pair, so the next `annotation_block` call for this statement
// returns at once.
void ScanState::note_no_comment_run(const syntax::SyntaxNode& statement) {
  const std::uint32_t index = statement.index();
  if (comment_runs_.empty()) comment_runs_.resize(tree.nodes().size(), CommentRun::Unknown);
  if (index < comment_runs_.size()) comment_runs_[index] = CommentRun::None;
  last_statement_ = index;
  last_block_ = &kEmptyBlock;
}

const FieldValueKind& ScanState::local_value_kind(std::uint64_t index) {
  std::optional<FieldValueKind>& kind = platform::checked_at(local_value_kinds, index, "function call local");
  // `call_locals` is indexed directly, so it must match `local_value_kinds` in length and order.
  if (!kind) kind = call_value_kind(local_bindings.call_locals[index].call, call_value_context());
  return *kind;
}

const ExternalGlobal* ScanState::local_function_record(std::string_view name) {
  auto it = local_function_records.find(name);
  if (it == local_function_records.end()) return nullptr;
  LocalFunction& local = it->second;
  if (!local.record) {
    // The block comes from `annotated`, as the function may be just a value inside that statement.
    local.record = function_declaration_record(local.function, annotation_block(local.annotated), false, source_path);
  }
  return &*local.record;
}

}  // namespace orvane::engine::annotations
