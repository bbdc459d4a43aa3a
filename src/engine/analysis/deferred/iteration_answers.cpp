// The per-query comparison of the answers two fixpoint iterations give one request.
#include "engine/analysis/deferred/iteration_answers.hpp"

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "engine/analysis/deferred/shared_analysis_operations.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

// A missing iteration and an iteration without this key both give null, so the comparisons below
// treat them alike.
const HarvestRef* answer_of(const IterationResults* results, const DeferredKey& key) {
  return results ? results->get(key) : nullptr;
}

// Returns a pointer into the map, null when the key is absent, so an absent entry stays distinct
// from a present entry with an empty value.
template <class Map, class Key>
auto find_answer(const Map& map, const Key& key) -> const typename Map::mapped_type* {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// Two empty types are equal, and an empty one never equals a present one, not even `any`.
bool types_equal(const std::optional<ValueType>& a, const std::optional<ValueType>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || a->eq(*b);
}

// Order counts: `number, string` differs from `string, number`.
bool type_lists_equal(const std::vector<ValueType>& a, const std::vector<ValueType>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].eq(b[i])) return false;
  return true;
}

// The sizes are compared first, which settles many differences without looking at a type and lets
// the loop below index both parameter lists with one counter.
bool signatures_equal(const HarvestedSignature& a, const HarvestedSignature& b) {
  if (a.return_annotations.size() != b.return_annotations.size() || a.overloads.size() != b.overloads.size() ||
      a.param_types.size() != b.param_types.size() || a.generic_names.size() != b.generic_names.size())
    return false;
  if (!type_lists_equal(a.return_annotations, b.return_annotations)) return false;
  if (a.overloads != b.overloads) return false;
  for (std::size_t i = 0; i < a.param_types.size(); ++i) {
    const auto& x = a.param_types[i];
    const auto& y = b.param_types[i];
    // A parameter that gains or loses its type between iterations is a change. Past this check
    // both sides are present or both are empty, so testing `x` alone is enough.
    if (x.has_value() != y.has_value()) return false;
    if (x && !type_key_eq(*x, *y)) return false;
  }
  // Both lists are compared in order, so the same generic names in another sequence count as a
  // change.
  return a.generic_names == b.generic_names && a.inferred_param_positions == b.inferred_param_positions;
}

// Compares the merged verdict on one field: its types, what its writers gave and which single
// writer it has, if any.
bool merged_fields_equal(const MergedField& a, const MergedField& b) {
  if (a.enriched != b.enriched) return false;
  if (!types_equal(a.type, b.type)) return false;
  if (!writer_field_types_equal(a.writer_types, b.writer_types)) return false;
  if (a.single_writer.has_value() != b.single_writer.has_value()) return false;
  // Writers are compared as paths, not as plain strings. The presence check before this makes
  // reading `b` valid.
  if (a.single_writer && !core::path_key_equal(*a.single_writer, *b.single_writer)) return false;
  // The writer's mark only travels with the verdict; it tells nothing about the field.
  return types_equal(a.extended_type, b.extended_type);
}

// Nothing equals only nothing (an answer, or an entry the harvest lacks); else `eq` decides.
template <class T, class Eq>
bool found_equal(const T* a, const T* b, Eq&& eq) {
  // With at least one side null, the pointers are equal only if both are, so `eq` is never called
  // with a missing side.
  if (!a || !b) return a == b;
  return eq(*a, *b);
}

// The answer of a query that reads a file harvest, compared by the map entry it reads.
template <class Read, class Eq>
bool file_answers_equal(const HarvestRef* x, const HarvestRef* y, Read&& read, Eq&& eq) {
  // Absence is checked at two levels, first the harvest, then the entry in it. Two harvests that
  // both lack the entry are equal, but no harvest against a harvest without the entry is a
  // difference. `read` must return null for an entry it doesn't find.
  return found_equal(x ? x->file() : nullptr, y ? y->file() : nullptr,
                     [&](const FileHarvest& l, const FileHarvest& r) { return found_equal(read(l), read(r), eq); });
}

}  // namespace

// Compares only the part of the answer that the query reads, so a change elsewhere under the same
// key doesn't count. If iteration `a` and iteration `b` differ in field `y` alone, a request for
// field `x` still gets equal answers.
bool request_answers_equal(const DeferredKey& key, const DeferredQuery& query, const IterationResults* a,
                           const IterationResults* b) {
  const HarvestRef* x = answer_of(a, key);
  const HarvestRef* y = answer_of(b, key);
  return std::visit(
      [&](const auto& q) -> bool {
        using Q = std::decay_t<decltype(q)>;
        // This query reads the whole answer, so any difference `harvest_refs_equal` sees counts.
        if constexpr (std::is_same_v<Q, DeferredQuery::WholeEntry>) {
          return found_equal(x, y, [](const HarvestRef& l, const HarvestRef& r) { return harvest_refs_equal(l, r); });
        } else if constexpr (std::is_same_v<Q, DeferredQuery::FieldName>) {
          // Here too absence has two levels: no field table at all differs from a table that lacks
          // the field.
          return found_equal(x ? x->fields() : nullptr, y ? y->fields() : nullptr,
                               [&](const TableFields& l, const TableFields& r) {
                                 return found_equal(find_answer(l, q.field), find_answer(r, q.field),
                                                    merged_fields_equal);
                               });
        } else if constexpr (std::is_same_v<Q, DeferredQuery::FunctionSignature>) {
          auto read = [&](const FileHarvest& h) { return find_answer(h.function_signatures, q.function); };
          return file_answers_equal(x, y, read, signatures_equal);
        } else if constexpr (std::is_same_v<Q, DeferredQuery::GlobalType>) {
          // The mapped value is itself optional: an entry listed without a type differs from an
          // entry that isn't there.
          auto read = [&](const FileHarvest& h) { return find_answer(h.global_types, q.symbol); };
          return file_answers_equal(x, y, read, types_equal);
        } else if constexpr (std::is_same_v<Q, DeferredQuery::CallSiteType>) {
          auto read = [&](const FileHarvest& h) { return find_answer(h.call_site_types, q.offset); };
          return file_answers_equal(x, y, read, types_equal);
        } else if constexpr (std::is_same_v<Q, DeferredQuery::CallReturns>) {
          // The map is keyed by the pair in this order; swapping the two parts would look up
          // another call's entry.
          auto read = [&](const FileHarvest& h) { return find_answer(h.call_returns, std::pair{q.first, q.second}); };
          return file_answers_equal(x, y, read,
                             [](const std::optional<std::vector<ValueType>>& l,
                                const std::optional<std::vector<ValueType>>& r) {
                               // Unknown returns differ from a known empty list, so a call that
                               // turns out to return nothing registers as a change.
                               if (l.has_value() != r.has_value()) return false;
                               return !l || type_lists_equal(*l, *r);
                             });
        } else if constexpr (std::is_same_v<Q, DeferredQuery::KeyedReturns>) {
          auto read = [&](const FileHarvest& h) { return find_answer(h.path_writes, std::pair{q.kind, q.id}); };
          return file_answers_equal(x, y, read,
                             [](const PathWriteHarvest& l, const PathWriteHarvest& r) {
                               // Both flags must match as well as the types: equal type lists
                               // still differ when only one side has `stores_function` set.
                               return l.stores_function == r.stores_function && l.other_access == r.other_access &&
                                      type_lists_equal(l.types, r.types);
                             });
        } else {
          // Catches a query kind added later: without its own branch above it fails to compile
          // here, instead of being compared as a table name.
          static_assert(std::is_same_v<Q, DeferredQuery::TableName>);
          auto read = [&](const FileHarvest& h) { return find_answer(h.table_fields, q.table); };
          return file_answers_equal(x, y, read, table_fields_equal);
        }
      },
      query.value);
}

}  // namespace orvane::engine::analysis::deferred
