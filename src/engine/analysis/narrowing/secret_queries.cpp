// The secret context read back by offset, and the clearing questions of type and call resolution.
#include <algorithm>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/secret_range_index.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// Answers whether a call or a field read at an offset is covered by the secret checks in force
// there. secret_context_at merges the recorded ranges that hold the offset and whose scope lies on
// the offset's own scope chain; the call and receiver questions start from that merged context and
// answer false when there is none. Entries bound to arguments count only if
// secret_context_arg_matches finds equal value keys and path_written_since finds no field write
// that could have changed them.
bool stops_chain(const AnalysisData& data, ScopeIndex scope) {
  return data.narrowing.function_scopes.contains(scope) || data.ir.chain_stop_scopes.contains(scope);
}

// The innermost scope at the offset and its parents, up to a chain stop.
std::vector<ScopeIndex> scope_chain_at(const AnalysisData& data, TextSize offset) {
  ScopeIndex scope = innermost_scope_at(data, offset).value_or(ScopeIndex(0));
  std::vector<ScopeIndex> chain;
  // The step bound ends the walk even if the parent links form a cycle.
  for (std::size_t step = 0; step <= data.scopes.size(); ++step) {
    chain.push_back(scope);
    // The stop scope is already in the chain, so ranges recorded on it still match, while those on
    // its parents do not.
    if (scope.value() >= data.scopes.size() || stops_chain(data, scope)) break;
    const std::optional<ScopeIndex> parent = data.scopes[scope.value()].parent;
    if (!parent) break;
    scope = *parent;
  }
  return chain;
}

// The narrowest scope range holding the offset whose scope is a loop body (a scan: only
// a write to a bound path after the offset asks).
std::optional<ScopeRange> loop_range_at(const AnalysisData& data, TextSize offset) {
  std::optional<ScopeRange> best;
  for (const ScopeRange& r : data.scope_ranges) {
    if (!(r.start <= offset && offset < r.end)) continue;
    if (r.scope.value() >= data.scopes.size() || !data.scopes[r.scope.value()].is_loop) continue;
    if (!best || r.end - r.start <= best->end - best->start) best = r;
  }
  return best;
}

// Whether a table of the type declares the field with a secret type (own fields first,
// then parents, each table once).
bool type_has_secret_field(const AnalysisData& data, std::span<const TableIndex> tables, const std::string& field) {
  // Shared by all starting tables, so a table reached again through a diamond or a parent cycle is
  // not examined twice.
  std::vector<TableIndex> seen;
  // A declared type decides alone; a field without one is secret only if its value is a constant
  // of a secret type.
  auto secret_typed = [&](const FieldInfo& info) {
    if (info.ty) return info.ty->contains_secret();
    const auto* constant = data.expr(info.value_expr).as<Expr::Constant>();
    return constant && constant->type.contains_secret();
  };
  for (TableIndex start : tables) {
    std::vector<TableIndex> pending{start};
    while (!pending.empty()) {
      const TableIndex t = pending.back();
      pending.pop_back();
      if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
      seen.push_back(t);
      if (const FieldInfo* info = find_own_field(data, t, field)) {
        if (secret_typed(*info)) return true;
        // The first declaration met hides those further up: a non-secret one ends the search for
        // this start, and the next start is tried.
        break;
      }
      const std::vector<TableIndex>& parents = data.table(t).parents;
      for (auto it = parents.rbegin(); it != parents.rend(); ++it) pending.push_back(*it);
    }
  }
  return false;
}

}  // namespace

std::optional<SecretContext> secret_context_at(const AnalysisData& data, TextSize offset) {
  const std::vector<std::uint32_t> holding = secret_ranges_containing(data, offset);
  if (holding.empty()) return std::nullopt;
  const std::vector<ScopeIndex> chain = scope_chain_at(data, offset);
  std::optional<SecretContext> merged;
  for (std::uint32_t p : holding) {
    const SecretRange& range = data.narrowing.secret_ranges[p];
    // A range can hold the offset in the text and still belong to a scope beyond a chain stop; it
    // must not contribute.
    if (std::find(chain.begin(), chain.end(), range.scope) == chain.end()) continue;
    if (!merged) merged.emplace();
    merge_secret_context(*merged, range.context);
  }
  return merged;
}

// Mode 1 accepts any arguments and mode 2 only entries without bindings; otherwise each binding is
// compared with the argument at the call. One failed binding rejects the entry, and an entry with
// no bindings matches.
bool secret_context_arg_matches(const AnalysisData& data, std::span<const BoundArgument> bindings,
                                TextSize entry_start, TextSize entry_end, const CallSite& site) {
  if (site.mode == 1) return true;
  if (site.mode == 2) return bindings.empty();
  for (const BoundArgument& bound : bindings) {
    std::optional<std::uint64_t> index;
    for (const std::string& param : bound.callee_params) {
      index = param_index_by_name(data, site.function, param, site.is_method);
      if (index) break;
    }
    if (!index) return false;
    // An argument the call leaves out is compared as nil: with index 2 and two arguments, the key
    // stays SecretKeyNil.
    SecretValueKey key = SecretKeyNil{};
    if (*index < site.args.size()) {
      std::optional<SecretValueKey> found = secret_value_key(data, site.args[*index]);
      if (!found) return false;
      key = std::move(*found);
    }
    if (key != bound.key) return false;
    // Equal path keys only say that the same names hang off the same definition of the root; a
    // field write in between can still have changed the value.
    if (path_written_since(data, bound.key, entry_start, entry_end, site.offset)) return false;
  }
  return true;
}

// Keys other than paths answer false. A write counts when its field is any segment of the path and
// it lies inside the entry's range, either before the offset or later in the same loop, where the
// next pass runs it first. With an entry over 100 to 300, a read at 200 and a loop over 150 to
// 280, a write at 250 counts and one at 290 does not.
bool path_written_since(const AnalysisData& data, const SecretValueKey& key, TextSize entry_start,
                        TextSize entry_end, TextSize offset) {
  const auto* path = std::get_if<SecretKeyPath>(&key);
  if (!path) return false;
  // The outer optional says whether the scan was made, the inner one whether it found a loop, so
  // it runs at most once.
  std::optional<std::optional<ScopeRange>> loop;
  for (std::uint32_t p : field_assignments_of_root(data, path->symbol)) {
    const FieldAssignment& write = data.ir.field_assignments[p];
    if (std::find(path->segments.begin(), path->segments.end(), write.field) == path->segments.end()) continue;
    const TextSize w = write.target_start;
    if (!(entry_start <= w && w < entry_end)) continue;
    if (w < offset) return true;
    if (!loop) loop = loop_range_at(data, offset);
    if (*loop && (*loop)->start <= w && w < (*loop)->end) return true;
  }
  return false;
}

bool predicate_cleared(const AnalysisData& data, const SecretContext& context, std::string_view predicate,
                       const CallSite& site) {
  if (context.all_cleared) return true;
  // All bits of the condition must be inactive: for bits 0b011, inactive 0b001 fails and inactive
  // 0b111 passes.
  if (std::optional<core::RestrictionBits> bits = core::secrets::condition_bits(predicate))
    if ((*bits & context.inactive_restrictions) == *bits) return true;
  // One entry has to supply both the predicate and the matching arguments; two entries cannot
  // share the work.
  return std::any_of(context.cleared.begin(), context.cleared.end(), [&](const SecretClearEntry& entry) {
    return std::find(entry.predicates.begin(), entry.predicates.end(), predicate) != entry.predicates.end() &&
           secret_context_arg_matches(data, entry.bindings, entry.start, entry.end, site);
  });
}

bool call_secret_cleared(const AnalysisData& data, FunctionIndex function, std::span<const ExprId> args,
                         TextSize offset, bool is_method) {
  const std::optional<SecretContext> context = secret_context_at(data, offset);
  if (!context) return false;
  if (context->all_cleared) return true;
  const Function& f = data.function(function);
  // all_of holds for an empty list, so without this test a function with no predicates would count
  // as cleared.
  if (!f.secret || f.secret->when.empty()) return false;
  const CallSite site{0, is_method, offset, function, args};
  return std::all_of(f.secret->when.begin(), f.secret->when.end(), [&](const core::SecretPredicate& p) {
    return predicate_cleared(data, *context, p.name, site);
  });
}

bool call_preconditions_satisfied(const AnalysisData& data, FunctionIndex function, std::span<const ExprId> args,
                                  TextSize offset, bool is_method) {
  const Function& f = data.function(function);
  if (!f.secret) return false;
  // Only preconditions that fail with ReturnNothing or ReturnWithError are weighed; others neither
  // help nor block, and a function with neither kind answers false.
  std::vector<const core::SecretPrecondition*> checkable;
  for (const core::SecretPrecondition& p : f.secret->preconditions)
    if (p.failure == core::SecretFailure::ReturnNothing || p.failure == core::SecretFailure::ReturnWithError)
      checkable.push_back(&p);
  if (checkable.empty()) return false;
  const std::optional<SecretContext> context = secret_context_at(data, offset);
  if (!context) return false;
  const CallSite site{0, is_method, offset, function, args};
  return std::all_of(checkable.begin(), checkable.end(), [&](const core::SecretPrecondition* p) {
    return std::any_of(context->satisfied.begin(), context->satisfied.end(), [&](const SecretSatisfyEntry& entry) {
      return entry.precondition == p->name &&
             secret_context_arg_matches(data, entry.bindings, entry.start, entry.end, site);
    });
  });
}

bool receiver_secret_cleared(const AnalysisData& data, const core::ValueType& receiver_type, ExprId receiver,
                             TextSize offset) {
  const std::optional<SecretContext> context = secret_context_at(data, offset);
  if (!context) return false;
  if (context->all_cleared) return true;
  const std::optional<std::vector<std::string>> predicates = type_secret_predicates(data, receiver_type);
  if (!predicates || predicates->empty()) return false;
  // Mode 1 accepts an entry before the function or the arguments are looked at, so the empty ones
  // here are not used.
  const CallSite any_call{1, false, offset, FunctionIndex(), {}};
  if (std::all_of(predicates->begin(), predicates->end(),
                  [&](const std::string& p) { return predicate_cleared(data, *context, p, any_call); }))
    return true;
  const std::optional<SecretValueKey> key = secret_value_key(data, receiver);
  if (!key) return false;
  std::vector<TableIndex> tables;
  // The result can be dropped: type_secret_predicates has already collected this same type with
  // success.
  collect_table_refs(receiver_type, tables);
  // One accessible secret field clears every secret field read on the same receiver.
  for (const SecretFieldEntry& entry : context->fields) {
    if (entry.receiver != *key) continue;
    if (type_has_secret_field(data, tables, entry.field) &&
        !path_written_since(data, *key, entry.start, entry.end, offset))
      return true;
  }
  return false;
}

// No value means the type holds something other than tables, any or nil; an empty list means its
// tables and their parents name no predicates.
std::optional<std::vector<std::string>> type_secret_predicates(const AnalysisData& data,
                                                               const core::ValueType& type) {
  std::vector<TableIndex> pending;
  if (!collect_table_refs(type, pending)) return std::nullopt;
  std::reverse(pending.begin(), pending.end());
  std::vector<TableIndex> seen;
  std::vector<std::string> out;
  while (!pending.empty()) {
    const TableIndex t = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    const TableInfo& table = data.table(t);
    for (const std::string& name : table.decl_strings_b)
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    for (TableIndex parent : table.parents) pending.push_back(parent);
  }
  return out;
}

// On false, out may already hold tables met before the failure: a union of a table and a function
// type pushes the table, then fails. Any and nil add nothing but do not spoil a union.
bool collect_table_refs(const core::ValueType& type, std::vector<TableIndex>& out) {
  return platform::grow_stack([&]() -> bool {
    switch (type.kind()) {
      case core::TypeKind::Any:
      case core::TypeKind::Nil:
        return true;
      case core::TypeKind::Table:
        if (std::optional<TableIndex> id = type.table_index()) {
          out.push_back(*id);
          return true;
        }
        return false;
      case core::TypeKind::Union:
      case core::TypeKind::Intersection:
        for (const core::ValueType& member : type.members())
          if (!collect_table_refs(member, out)) return false;
        return true;
      case core::TypeKind::OpaqueAlias:
        return collect_table_refs(type.inner(), out);
      default:
        return false;
    }
  });
}

}  // namespace orvane::engine::analysis::narrowing
