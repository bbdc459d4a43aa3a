// The public deferred resolvers around the shared resolution body.
#include "engine/analysis/deferred/resolvers.hpp"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/probes.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "engine/analysis/deferred/resolution_body.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/config/config_set.hpp"
#include "engine/config/path_key.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

using OptionalType = std::optional<ValueType>;
using TypeResult = ProbeResult<OptionalType>;

// The table-member probes give nothing for a miss and a value (maybe without a type) otherwise.
template <class T>
ProbeResult<T> from_probe(std::optional<T> read) {
  // A resolver's value can itself be an optional type, so the two levels of empty differ: an empty
  // outer optional is a miss and makes the body analyse the writer groups and probe again, while a
  // held empty type is an answer and ends the body at once.
  return read ? ProbeResult<T>::found(std::move(*read)) : ProbeResult<T>::miss();
}

// Gives a pointer into the map, or null for an unknown key. The pointer is good only while the map
// keeps that entry, so callers copy the value out before they let go of the harvest.
template <class Map, class Key>
auto find_mapped(const Map& map, const Key& key) -> const typename Map::mapped_type* {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// A value of one map of a File harvest; Absent for a Fields harvest or an unwritten key.
template <class T, class Read>
ProbeResult<T> read_file_harvest(const HarvestRef& harvest, Read&& read) {
  // A harvest is one of two kinds, and a file's maps exist only in the File kind, so this pointer
  // is tested before `read` may touch it.
  const FileHarvest* file = harvest.file();
  if (!file) return ProbeResult<T>::absent();
  const auto* value = read(*file);
  return value ? ProbeResult<T>::found(*value) : ProbeResult<T>::absent();
}

// Folds three outcomes into one empty result: a miss, an absent answer and a found answer that
// carries no type. Taking the result by value lets the type be moved out.
OptionalType found_type(ProbeResult<OptionalType> result) {
  return result.is_found() ? std::move(result.value) : std::nullopt;
}

// ---- the name-based resolvers' key: the table's unique Lua writer, or the table name

struct TableQuestion {
  // Decides both which files the body looks at and, through `fields_in` and the probe choice,
  // which shape of harvest the answer is read from.
  DeferredKey key;
  // Recorded along with the key when the body lands in a running iteration; the cache probes do
  // not read it.
  DeferredQuery query;
  std::string table;
  std::string field;
  // Empty when the question has no reading file.
  std::string current_file;

  // The merged fields the question reads in one harvest: the writer file's table, or the
  // table's own merged fields.
  const TableFields* fields_in(const HarvestRef& harvest) const {
    // A name key's harvest is already the fields of that one table, whereas a file's harvest holds
    // fields for several tables and needs the lookup by `table`. Null means a harvest of the other
    // kind, or a file that has no fields for the table.
    if (key.is_name()) return harvest.fields();
    const FileHarvest* file = harvest.file();
    return file ? find_mapped(file->table_fields, table) : nullptr;
  }
};

// Builds the key and the matching query together. With the single writer a.lua, table T and field
// x, the key is the file a.lua and the query names T; without a single writer, the key is the name
// T and the query names x, since the key already says which table is meant.
TableQuestion table_question(std::optional<std::string> writer, std::string_view table, std::string_view field,
                             std::string_view current_file) {
  // Taken before the initialisers below, the first of which moves the string out of `writer`.
  const bool by_file = writer.has_value();
  return TableQuestion{
      by_file ? DeferredKey::file(std::move(*writer)) : DeferredKey::name(std::string(table)),
      by_file ? DeferredQuery{DeferredQuery::TableName{std::string(table)}}
              : DeferredQuery{DeferredQuery::FieldName{std::string(field)}},
      std::string(table), std::string(field), std::string(current_file)};
}

// Runs one body for a name-based question whose answer is an optional type; `pick` reads
// it out of the merged fields.
template <class FileProbe, class FieldsProbe, class Pick>
TypeResult run_table_question(const model::StoreRef& index, const TableQuestion& q, FileProbe&& file_probe,
                              FieldsProbe&& fields_probe, Pick&& pick) {
  // The two probe callables must return the same optional type, because one expression chooses
  // between them. The lambdas capture by reference, which holds because the body calls them before
  // it returns.
  return run_resolution_body(
      index, q.key, q.query,
      [&](const DeferredState& state, const PathSet* excluded) -> TypeResult {
        // The probe has to follow the key's kind: a file key is looked up by table and field, a
        // name key by field alone.
        return from_probe(q.key.is_file() ? file_probe(state, excluded) : fields_probe(state, excluded));
      },
      [&](const HarvestRef& harvest) -> TypeResult {
        const TableFields* fields = q.fields_in(harvest);
        // An earlier answer without these fields counts as found with no type, which `found_type`
        // later turns into the same empty result as a miss.
        return TypeResult::found(fields ? pick(*fields) : std::nullopt);
      });
}

// The root a restricted writer entry keeps its candidates under; none keeps every candidate.
std::optional<std::string> candidate_root(const model::PreResolvedGlobals& index, const WriterEntry& entry,
                                          std::optional<std::string_view> root_file) {
  // Each of the three conditions is needed for a restriction; when one fails, the walk covers
  // every candidate instead of none.
  if (!root_file || !entry.restrict_to_root || !index.config) return std::nullopt;
  auto root = index.config->addon_root_for(std::filesystem::path(std::string(*root_file)));
  if (!root) return std::nullopt;
  return config::path_text_lossy(*root);
}

// The file listing a call pair; the first in path order when several do.
std::optional<std::string> call_pair_file(const model::PreResolvedGlobals& index, std::string_view first,
                                          std::string_view second) {
  // Goes through all files without stopping at the first hit, so the choice rests on path order
  // and not on the order in which the map is iterated. If b.lua is met first and a.lua also lists
  // the pair, a.lua replaces it.
  std::optional<std::string> out;
  for (const auto& [path, pairs] : index.file_call_keys) {
    const bool lists = std::any_of(pairs.begin(), pairs.end(),
                                   [&](const auto& pair) { return pair.first == first && pair.second == second; });
    if (lists && (!out || core::path_key_compare(path, *out) < 0)) out = path;
  }
  return out;
}

}  // namespace

// Answers from the file that declares the function. The id's plain number is both the query and
// the key of the signature in the harvest, so the live probe and the iteration lookup ask for the
// same thing.
std::optional<HarvestedSignature> resolve_deferred_by_global_id(const model::StoreRef& index,
                                                                model::FunctionIndex function) {
  // Membership in either set is enough; a function in neither is turned away before a key is
  // built, so nothing is noted or analysed for it.
  if (!index->marked_functions.contains(function) && !index->untyped_param_functions.contains(function)) {
    return std::nullopt;
  }
  const core::ExternalLocation* location = index->function_locations.get(function);
  if (!location) return std::nullopt;
  const std::uint64_t id = function.value();
  const DeferredKey key = DeferredKey::file(location->path);
  auto result = run_resolution_body(
      index, key, DeferredQuery{DeferredQuery::FunctionSignature{id}},
      [&](const DeferredState& state, const PathSet* excluded) {
        return probe_function_signature(state, key, excluded, id);
      },
      [&](const HarvestRef& harvest) {
        // A harvest without this signature gives absent, which the check after the body treats
        // just like a miss.
        auto signature = function_signature(harvest, id);
        return signature ? ProbeResult<HarvestedSignature>::found(std::move(*signature))
                         : ProbeResult<HarvestedSignature>::absent();
      });
  if (!result.is_found()) return std::nullopt;
  return std::move(result.value);
}

std::optional<ValueType> resolve_deferred_by_global_name(const model::StoreRef& index, model::SymbolIndex symbol) {
  // The declaring file of a deferred global is its value site's.
  if (!index->deferred_global_keys.contains(symbol)) return std::nullopt;
  // A symbol can be listed as deferred and still have no value site; then there is no file to
  // build a key from.
  const model::ValueGlobalSite* site = find_mapped(index->value_global_sites, symbol);
  if (!site) return std::nullopt;
  const std::uint64_t id = symbol.value();
  const DeferredKey key = DeferredKey::file(site->path);
  return found_type(run_resolution_body(
      index, key, DeferredQuery{DeferredQuery::GlobalType{id}},
      [&](const DeferredState& state, const PathSet* excluded) { return probe_global_type(state, key, excluded, id); },
      [&](const HarvestRef& harvest) {
        return read_file_harvest<OptionalType>(harvest,
                                               [&](const FileHarvest& h) { return find_mapped(h.global_types, id); });
      }));
}

// Runs one full resolution per site, in list order, and stops at the first site that settles the
// outcome as empty, so later sites' files are then not looked at.
std::optional<ValueType> resolve_deferred_for_build(const model::StoreRef& index, std::span<const WriterSite> sites) {
  std::optional<ValueType> running;
  for (const WriterSite& site : sites) {
    const DeferredKey key = DeferredKey::file(site.path);
    const std::uint32_t offset = site.offset;
    OptionalType type = found_type(run_resolution_body(
        index, key, DeferredQuery{DeferredQuery::CallSiteType{offset}},
        [&](const DeferredState& state, const PathSet* excluded) {
          return probe_call_site_type(state, key, excluded, offset);
        },
        [&](const HarvestRef& harvest) {
          return read_file_harvest<OptionalType>(
              harvest, [&](const FileHarvest& h) { return find_mapped(h.call_site_types, offset); });
        }));
    // Sites that disagree, or one that says nothing, leave the build without a type.
    if (!type) return std::nullopt;
    // The first site sets the type that the others must equal structurally. For sites giving
    // number, number and string, the second passes and the third ends the walk with no type.
    if (!running) {
      running = std::move(type);
    } else if (!running->eq(*type)) {
      return std::nullopt;
    }
  }
  return running;
}

// The pair is first mapped to one file, and that file's harvest is then asked for the pair. Other
// files that list the same pair are not consulted.
std::optional<std::vector<ValueType>> resolve_deferred_call(const model::StoreRef& index, std::string_view first,
                                                            std::string_view second) {
  std::optional<std::string> file = call_pair_file(*index, first, second);
  if (!file) return std::nullopt;
  using Value = std::optional<std::vector<ValueType>>;
  const DeferredKey key = DeferredKey::file(std::move(*file));
  // Owned copies, because the harvest's map is searched with a pair of strings and the query
  // stores them too.
  const std::pair<std::string, std::string> names{std::string(first), std::string(second)};
  auto result = run_resolution_body(
      index, key, DeferredQuery{DeferredQuery::CallReturns{names.first, names.second}},
      [&](const DeferredState& state, const PathSet* excluded) {
        return probe_call_returns(state, key, excluded, first, second);
      },
      [&](const HarvestRef& harvest) {
        return read_file_harvest<Value>(harvest,
                                        [&](const FileHarvest& h) { return find_mapped(h.call_returns, names); });
      });
  if (!result.is_found()) return std::nullopt;
  // The value is already an optional list, so it is passed on as it is, including an empty one.
  return std::move(result.value);
}

// Asks each kept candidate in turn and gives all lists or none: a single candidate without a
// usable answer makes the whole result empty, since a partial set would hide a writer. The lists
// come in the order of the entry's paths.
std::optional<std::vector<std::vector<ValueType>>> resolve_deferred_by_key(
    const model::StoreRef& index, const WriterEntry& entry, std::uint32_t kind, std::uint64_t id,
    std::optional<std::string_view> root_file, std::optional<std::string_view> skip_file,
    core::PathSet& dependencies) {
  // Owns the text that `root_view` points into, so it must stay alive until the walk below ends.
  const std::optional<std::string> root = candidate_root(*index, entry, root_file);
  const std::optional<std::string_view> root_view = root ? std::optional<std::string_view>(*root) : std::nullopt;
  const std::span<const std::string> candidates(entry.paths);
  const DeferredQuery query{DeferredQuery::KeyedReturns{kind, id}};

  auto run = [&](const std::string& candidate, bool* collected) {
    const DeferredKey key = DeferredKey::file(candidate);
    return run_resolution_body(
        index, key, query,
        [&](const DeferredState& state, const PathSet* excluded) {
          return probe_keyed_returns(state, key, excluded, kind, id);
        },
        [&](const HarvestRef& harvest) {
          const FileHarvest* file = harvest.file();
          const PathWriteHarvest* write = file ? find_mapped(file->path_writes, std::pair{kind, id}) : nullptr;
          if (!write) return ProbeResult<KeyedReturns>::absent();
          // Both flags end in the one `other_write` mark, so a stored function and another kind of
          // access each make the walk give up.
          return ProbeResult<KeyedReturns>::found(
              KeyedReturns{write->types, write->stores_function || write->other_access});
        },
        collected);
  };

  std::vector<std::vector<ValueType>> out;
  bool collecting = false;
  // The search resumes one past the last kept position, so a candidate is asked at most once per
  // position and the skipped ones are not looked at again.
  for (auto at = next_kept_candidate(candidates, 0, root_view, skip_file); at;
       at = next_kept_candidate(candidates, *at + 1, root_view, skip_file)) {
    const std::string& candidate = candidates[*at];
    bool collected = false;
    ProbeResult<KeyedReturns> result = run(candidate, &collected);
    // While a discovery analysis collects keys, every kept candidate is one it asks for.
    if (collected) collecting = true;
    // A collected key comes back as a miss. Without this step the check below would return at the
    // first candidate, and the remaining ones would not reach the collect slot.
    if (collecting) continue;
    if (!result.is_found()) return std::nullopt;
    // Added before the `other_write` check, because a refusal caused by this file also depends on
    // it. With candidates a, b and c where b stores a function, the result is empty,
    // `dependencies` has gained a and b, and c is not asked.
    dependencies.insert(candidate);
    if (result.value.other_write) return std::nullopt;
    out.push_back(std::move(result.value.types));
  }
  if (collecting) return std::nullopt;
  // An empty list here means that no candidate was kept, which is different from the empty
  // optional of a failed walk.
  return out;
}

// Gives the merged type without regard to who reads it, so the question carries an empty current
// file. If the table has no writer at all, the name key has no files and the body refuses it,
// which ends as no type.
std::optional<ValueType> resolve_deferred_by_name(const model::StoreRef& index, std::string_view table,
                                                  std::string_view field) {
  const TableQuestion q = table_question(unique_lua_writer(*index, table), table, field, {});
  return found_type(run_table_question(
      index, q,
      [&](const DeferredState& s, const PathSet* ex) { return probe_table_field_type(s, q.key, ex, table, field); },
      [&](const DeferredState& s, const PathSet* ex) { return probe_fields_field_type(s, q.key, ex, field); },
      [&](const TableFields& fields) -> OptionalType {
        // The field may be missing, or present with no type; both give an empty result.
        const MergedField* merged = find_mapped(fields, q.field);
        return merged ? merged->type : std::nullopt;
      }));
}

resolve::DeferredFieldType resolve_deferred_field_type(const model::StoreRef& index, std::string_view table,
                                                       std::string_view field, std::string_view current_file) {
  const resolve::DeferredFieldType no_answer;
  // Comes before any key is built, so inside a deferred context this call collects nothing, notes
  // no dependency and records no iteration request.
  if (deferred_context_active()) return no_answer;
  std::optional<std::string> writer = unique_lua_writer(*index, table);
  // The file's own writes are its own analysis's business.
  if (writer && core::path_key_equal(*writer, current_file)) return no_answer;
  // `writer` is moved from here, so the comparison with the current file has to come first.
  const TableQuestion q = table_question(std::move(writer), table, field, current_file);
  using Result = ProbeResult<OtherWritersType>;
  // Calls the body directly instead of `run_table_question`, because its value must tell "no other
  // writer" from "other writers, but no type", which a plain optional type cannot.
  const Result result = run_resolution_body(
      index, q.key, q.query,
      [&](const DeferredState& state, const PathSet* excluded) -> Result {
        return from_probe(q.key.is_file() ? probe_table_member_a(state, q.key, excluded, table, field, current_file)
                                          : probe_fields_member_a(state, q.key, excluded, field, current_file));
      },
      [&](const HarvestRef& harvest) -> Result {
        const TableFields* fields = q.fields_in(harvest);
        return Result::found(fields ? other_writers_type(*fields, q.field, q.current_file)
                                    : OtherWritersType::absent());
      });
  // Absence can show at two levels: the body found nothing, or it found the field's record and
  // that says there is no other writer.
  if (!result.is_found() || result.value.is_absent()) return no_answer;
  // The flag is true even when the type is empty, so the caller can tell an untyped field from an
  // unanswered question.
  return resolve::DeferredFieldType{true, result.value.type};
}

// Has the same two early exits as `resolve_deferred_field_type` but reads a narrower fact: the
// merged type counts only when the current file enriched the field as its only writer. The
// iteration lookup applies that rule through `harvest_entry_by_name_b`.
std::optional<ValueType> resolve_deferred_field_fallback(const model::StoreRef& index, std::string_view table,
                                                         std::string_view field, std::string_view current_file) {
  if (deferred_context_active()) return std::nullopt;
  std::optional<std::string> writer = unique_lua_writer(*index, table);
  if (writer && core::path_key_equal(*writer, current_file)) return std::nullopt;
  const TableQuestion q = table_question(std::move(writer), table, field, current_file);
  return found_type(run_table_question(
      index, q,
      [&](const DeferredState& s, const PathSet* ex) {
        return probe_table_member_b(s, q.key, ex, table, field, current_file);
      },
      [&](const DeferredState& s, const PathSet* ex) {
        return probe_fields_member_b(s, q.key, ex, field, current_file);
      },
      [&](const TableFields& fields) { return harvest_entry_by_name_b(q.field, q.current_file, fields); }));
}

// Unlike the two resolvers above, it also runs inside a deferred context and when the reader is
// the table's single writer. A reader that writes the field gets the extended type, and other
// readers get the merged one.
std::optional<ValueType> resolve_deferred_member(const model::StoreRef& index, std::string_view table,
                                                 std::string_view field, std::optional<std::string_view> current_file) {
  // Without a reading file no writer's own view applies: the empty path matches no writer.
  const std::string_view reader = current_file.value_or(std::string_view{});
  // The question stores its own copy of `reader` for the iteration lookup, while the cache probes
  // use the view directly; both must name the same file for the two paths to agree.
  const TableQuestion q = table_question(unique_lua_writer(*index, table), table, field, reader);
  return found_type(run_table_question(
      index, q,
      [&](const DeferredState& s, const PathSet* ex) {
        return probe_table_member_c(s, q.key, ex, table, field, reader);
      },
      [&](const DeferredState& s, const PathSet* ex) { return probe_fields_member_c(s, q.key, ex, field, reader); },
      [&](const TableFields& fields) { return harvest_entry_by_name_c(q.field, q.current_file, fields); }));
}

}  // namespace orvane::engine::analysis::deferred
