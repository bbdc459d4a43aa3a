// The writers' answer for a shared expression or global: the keyed resolver's per-writer
// lists, merged, stripped of bare tables beside structured ones and folded into one type.
#include "engine/analysis/deferred/writer_answers.hpp"

#include <utility>

#include "engine/analysis/deferred/resolvers.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/type_folding.hpp"
#include "engine/analysis/deferred/writer_type_combination.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

// Turns the store's writer records into a query for the keyed resolver and folds the per-writer
// answers into a single type. A caller first builds a `WriterEntry` for an expression or symbol,
// then passes it with a kind and id to one of the two query functions. Both go through
// `merged_writer_types` and hand their dependency set on to the resolver. They differ in whether
// the reading file is skipped, whether a running deferred context stops the query, and how the
// merged list becomes one type.
WriterEntry writer_entry_of(const std::vector<model::WriterEntry>& writers, bool restrict_to_root) {
  WriterEntry entry;
  entry.paths.reserve(writers.size());
  for (const model::WriterEntry& writer : writers) entry.paths.push_back(writer.path);
  entry.restrict_to_root = restrict_to_root;
  return entry;
}

std::optional<WriterEntry> expr_writer_entry(const model::PreResolvedGlobals& index, model::ExprId expr) {
  // Membership in the deferred set decides whether there is an entry: a deferred expression
  // without writer records still gets one, with an empty path list.
  if (!index.deferred_value_exprs.contains(expr)) return std::nullopt;
  static const std::vector<model::WriterEntry> none;
  auto it = index.expr_writer_records.find(expr);
  return writer_entry_of(it == index.expr_writer_records.end() ? none : it->second,
                         index.root_restricted_exprs.contains(expr));
}

std::optional<WriterEntry> symbol_writer_entry(const model::PreResolvedGlobals& index, model::SymbolIndex symbol) {
  // Here the writer map itself is the test, unlike for expressions: a symbol missing from it has
  // no entry, even when it is root-restricted.
  auto it = index.deferred_global_writers.find(symbol);
  if (it == index.deferred_global_writers.end()) return std::nullopt;
  return writer_entry_of(it->second, index.root_restricted_globals.contains(symbol));
}

namespace {

// The keyed answer merged into one list; none without an answer. The resolver may analyse
// other files on this thread, so it runs on a counted copy of the store and a grown stack.
std::optional<std::vector<core::ValueType>> merged_writer_types(const model::StoreRef& index, const WriterEntry& entry,
                                                         std::uint32_t kind, std::uint64_t id, std::string_view path,
                                                         std::optional<std::string_view> skip,
                                                         core::PathSet& dependencies) {
  const model::StoreRef held = index;
  if (!held) return std::nullopt;
  auto answer = platform::grow_stack(
      [&] { return resolve_deferred_by_key(held, entry, kind, id, path, skip, dependencies); });
  if (!answer) return std::nullopt;
  return drop_bare_tables_if_structured(combine_writer_types(std::move(*answer)), *held);
}

}  // namespace

std::optional<core::ValueType> deferred_writer_union(const model::StoreRef& index, const WriterEntry& entry,
                                                     std::uint32_t kind, std::uint64_t id, std::string_view path,
                                                     core::PathSet& dependencies) {
  if (deferred_context_active()) return std::nullopt;
  // The reading file is passed twice, as the asking path and as the path to skip, so its own
  // writes do not count in the answer.
  auto types = merged_writer_types(index, entry, kind, id, path, path, dependencies);
  if (!types || types->empty()) return std::nullopt;
  core::ValueType united = core::ValueType::union_of(std::move(*types));
  if (is_uninformative(united) || united.eq(core::ValueType::table())) return std::nullopt;
  return united;
}

std::optional<core::ValueType> deferred_writer_type(const model::StoreRef& index, const WriterEntry& entry,
                                                    std::uint32_t kind, std::uint64_t id, std::string_view path,
                                                    core::PathSet& dependencies) {
  auto types = merged_writer_types(index, entry, kind, id, path, std::nullopt, dependencies);
  if (!types) return std::nullopt;
  // An empty list is not turned into "none" here, as `deferred_writer_union` does; what it folds
  // to is up to `union_writer_types`.
  return union_writer_types(std::move(*types), false);
}

}  // namespace orvane::engine::analysis::deferred
