// The cache probes and the lookups they make in one harvest.
#include "engine/analysis/deferred/probes.hpp"

#include <algorithm>
#include <string>

#include "core/path_key.hpp"
#include "core/type_clone.hpp"
#include "engine/analysis/deferred/record_operations.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

// Past this many parts a cached type is shared rather than rebuilt.
constexpr std::size_t kRebuildLimit = 32;

// A type copied out of the shared cache. Copying a held node writes its reference count,
// and threads probing one hot entry would all write that one cache line; so a small type
// is rebuilt with nodes of its own. Rebuilding a large one costs more than that write.
ValueType copy_out(const ValueType& type) {
  // A type shares a node with itself just when it holds one, so this asks whether there is any
  // node at all.
  if (!type.shares_node(type)) return type;  // no node: a plain copy writes nothing shared
  // The limit itself falls on the sharing side: a type counted at 31 parts is cloned, one counted
  // at 32 is returned as a plain copy that keeps the cached node.
  return core::count_type_parts(type, kRebuildLimit) < kRebuildLimit ? core::clone_deep(type) : type;
}

std::optional<ValueType> copy_out(const std::optional<ValueType>& type) {
  return type ? std::optional<ValueType>(copy_out(*type)) : std::nullopt;
}

// Each element chooses for itself between rebuilding and sharing, so the limit applies per type
// and not to the list as a whole: forty small types are all rebuilt.
std::vector<ValueType> copy_out(const std::vector<ValueType>& types) {
  std::vector<ValueType> out;
  out.reserve(types.size());
  for (const ValueType& t : types) out.push_back(copy_out(t));
  return out;
}

// Unset elements are copied as unset and not dropped, so every position still matches the source
// list.
std::vector<std::optional<ValueType>> copy_out(const std::vector<std::optional<ValueType>>& types) {
  std::vector<std::optional<ValueType>> out;
  out.reserve(types.size());
  for (const auto& t : types) out.push_back(copy_out(t));
  return out;
}

// An unset list stays unset and an empty list stays empty; callers can tell the two apart.
std::optional<std::vector<ValueType>> copy_out(const std::optional<std::vector<ValueType>>& types) {
  return types ? std::optional<std::vector<ValueType>>(copy_out(*types)) : std::nullopt;
}

// Field by field: a whole copy would first take the shared references it is meant to avoid.
// The bindings name every field, so a field added to the records stops this from compiling
// instead of being left behind.
core::ResolvedOverload copy_out(const core::ResolvedOverload& overload) {
  // The names bind by position, in the order the record declares its fields. Adding a field breaks
  // the build, but swapping two fields of the same type would still compile and cross their values
  // here. Binding by reference copies nothing yet.
  const auto& [params, returns, returns_raw, return_only, description, vararg_tail, vararg, self_args] = overload;
  core::ResolvedOverload out;
  out.params.reserve(params.size());
  for (const auto& param : params) {
    const auto& [name, type, optional_param] = param;
    out.params.push_back(core::ResolvedOverloadParam{name, copy_out(type), optional_param});
  }
  out.returns = copy_out(returns);
  out.returns_raw = returns_raw;
  out.is_return_only = return_only;
  out.description = description;
  out.has_vararg_tail = vararg_tail;
  out.is_vararg = vararg;
  out.returns_self_type_args = self_args;
  return out;
}

// The fields are listed by hand here with no binding to check them, so a field added to
// HarvestedSignature must also be added below or it comes out with its default value.
HarvestedSignature copy_out(const HarvestedSignature& signature) {
  HarvestedSignature out;
  out.return_annotations = copy_out(signature.return_annotations);
  out.overloads.reserve(signature.overloads.size());
  for (const auto& overload : signature.overloads) out.overloads.push_back(copy_out(overload));
  out.param_types = copy_out(signature.param_types);
  out.generic_names = signature.generic_names;
  out.inferred_param_positions = signature.inferred_param_positions;
  return out;
}

// Null stands both for a harvest that has no file record and for a table the file record does not
// list; callers treat the two alike. The pointer leads into the harvest, so it must be used while
// the harvest is still held and anything kept longer must be copied.
const TableFields* probed_file_table_fields(const HarvestRef& harvest, std::string_view table) {
  const FileHarvest* file = harvest.file();
  if (!file) return nullptr;
  auto it = file->table_fields.find(table);
  return it == file->table_fields.end() ? nullptr : &it->second;
}

const MergedField* probed_merged_field(const TableFields& fields, std::string_view field) {
  auto it = fields.find(field);
  return it == fields.end() ? nullptr : &it->second;
}

// Runs a probe whose Absent value is a ProbeResult's; a nullopt from the state is a miss.
template <class T, class Read>
ProbeResult<T> probe_with_absent(const DeferredState& state, const DeferredKey& key, const PathSet* excluded,
                                 Read&& read) {
  // There are two layers: the optional from the state says whether a usable entry was there, and
  // the inner result says what that entry holds. Merging them would turn an Absent into a Miss and
  // send the caller to analyse writers that have already been found to say nothing.
  auto result = state.probe(key, excluded, [&](const HarvestRef& harvest) -> ProbeResult<T> {
    return read(harvest);
  });
  return result ? std::move(*result) : ProbeResult<T>::miss();
}

}  // namespace

// ---- lookups over one harvest

std::optional<HarvestedSignature> function_signature(const HarvestRef& harvest, std::uint64_t id) {
  const FileHarvest* file = harvest.file();
  if (!file || file->function_signatures.empty()) return std::nullopt;
  auto it = file->function_signatures.find(id);
  if (it == file->function_signatures.end()) return std::nullopt;
  return copy_out(it->second);
}

// A missing table, a missing field and a merged field without a type all give nullopt. A caller
// that must tell these apart cannot use this lookup.
std::optional<ValueType> table_field_type(const HarvestRef& harvest, std::string_view table, std::string_view field) {
  const TableFields* fields = probed_file_table_fields(harvest, table);
  if (!fields) return std::nullopt;
  const MergedField* merged = probed_merged_field(*fields, field);
  return merged ? copy_out(merged->type) : std::nullopt;
}

// Suppose a field has writers a (string), b (number) and c (no type). Asked for file a, the answer
// is a type made from number alone, because a is the asker and c adds nothing. If a were the sole
// writer, or the others had no types, it would be NoType. Asked for a file d that is not in the
// list, it is Absent, although types are known.
OtherWritersType other_writers_type(const TableFields& fields, std::string_view field, std::string_view current_file) {
  const MergedField* merged = probed_merged_field(fields, field);
  if (!merged) return OtherWritersType::absent();
  const auto& writers = merged->writer_types;
  const auto is_current = [&](const WriterFieldType& w) { return core::path_key_equal(w.path, current_file); };
  // This has to come before the collecting loop: for a file that does not write the field, nobody
  // would be left out and the union of all writers would be returned as that of the others.
  if (std::none_of(writers.begin(), writers.end(), is_current)) return OtherWritersType::absent();
  std::vector<ValueType> others;
  for (const WriterFieldType& writer : writers) {
    // Writers without a type are passed over, so they neither widen the union nor block it.
    if (!is_current(writer) && writer.type) others.push_back(copy_out(*writer.type));
  }
  // The current file is known to be a writer here, so an empty list means that no other writer has
  // a type, which is a different answer from Absent.
  if (others.empty()) return OtherWritersType::no_type();
  return OtherWritersType::typed(ValueType::union_of(std::move(others)));
}

// ---- probes over a File harvest's maps

ProbeResult<HarvestedSignature> probe_function_signature(const DeferredState& state, const DeferredKey& key,
                                                         const PathSet* excluded, std::uint64_t function_id) {
  // The lookup's nullopt covers both a harvest without a file record and an unknown function id.
  // Both become Absent, so that Miss keeps its one meaning of no usable entry.
  return probe_with_absent<HarvestedSignature>(state, key, excluded, [&](const HarvestRef& harvest) {
    auto signature = function_signature(harvest, function_id);
    return signature ? ProbeResult<HarvestedSignature>::found(std::move(*signature))
                     : ProbeResult<HarvestedSignature>::absent();
  });
}

ProbeResult<std::optional<ValueType>> probe_global_type(const DeferredState& state, const DeferredKey& key,
                                                        const PathSet* excluded, std::uint64_t symbol_id) {
  using Result = ProbeResult<std::optional<ValueType>>;
  // Found may carry an unset type: the symbol has an entry but no type was worked out for it.
  // Absent means there is no entry for the symbol at all. Callers must therefore check the value
  // after is_found().
  return probe_with_absent<std::optional<ValueType>>(state, key, excluded, [&](const HarvestRef& harvest) {
    const FileHarvest* file = harvest.file();
    if (!file) return Result::absent();
    auto it = file->global_types.find(symbol_id);
    return it == file->global_types.end() ? Result::absent() : Result::found(copy_out(it->second));
  });
}

ProbeResult<std::optional<ValueType>> probe_call_site_type(const DeferredState& state, const DeferredKey& key,
                                                           const PathSet* excluded, std::uint32_t offset) {
  using Result = ProbeResult<std::optional<ValueType>>;
  // The outcomes are those of probe_global_type, with the offset as second key: an entry without a
  // type is Found with an unset value, and an offset without an entry is Absent.
  return probe_with_absent<std::optional<ValueType>>(state, key, excluded, [&](const HarvestRef& harvest) {
    const FileHarvest* file = harvest.file();
    if (!file) return Result::absent();
    auto it = file->call_site_types.find(offset);
    return it == file->call_site_types.end() ? Result::absent() : Result::found(copy_out(it->second));
  });
}

ProbeResult<std::optional<std::vector<ValueType>>> probe_call_returns(const DeferredState& state,
                                                                      const DeferredKey& key, const PathSet* excluded,
                                                                      std::string_view first,
                                                                      std::string_view second) {
  using Value = std::optional<std::vector<ValueType>>;
  using Result = ProbeResult<Value>;
  // The pair is built once, ahead of the probe, so the two string allocations stay out of the
  // callback, which just reads it by reference.
  const std::pair<std::string, std::string> names{std::string(first), std::string(second)};
  return probe_with_absent<Value>(state, key, excluded, [&](const HarvestRef& harvest) {
    const FileHarvest* file = harvest.file();
    if (!file) return Result::absent();
    auto it = file->call_returns.find(names);
    // Three levels can be empty here: no entry gives Absent, an entry with an unset list gives
    // Found with nullopt, and an entry with an empty list gives Found with an empty vector.
    return it == file->call_returns.end() ? Result::absent() : Result::found(copy_out(it->second));
  });
}

ProbeResult<KeyedReturns> probe_keyed_returns(const DeferredState& state, const DeferredKey& key,
                                              const PathSet* excluded, std::uint32_t kind, std::uint64_t id) {
  using Result = ProbeResult<KeyedReturns>;
  return probe_with_absent<KeyedReturns>(state, key, excluded, [&](const HarvestRef& harvest) {
    const FileHarvest* file = harvest.file();
    if (!file) return Result::absent();
    // Kind and id form one key, so the same id under another kind is a separate entry and is not
    // found here.
    auto it = file->path_writes.find({kind, id});
    if (it == file->path_writes.end()) return Result::absent();
    // Either flag alone sets other_write. An entry whose type list is empty is still Found, so the
    // flag reaches the caller even when there are no types to go with it.
    return Result::found(KeyedReturns{copy_out(it->second.types), it->second.stores_function || it->second.other_access});
  });
}

// The callback ignores the harvest, so one that is usable but empty also counts as true. A true
// result promises no data for any particular field or function.
bool probe_any_usable(const DeferredState& state, const DeferredKey& key, const PathSet* excluded) {
  return state.probe(key, excluded, [](const HarvestRef&) { return true; }).has_value();
}

// ---- table-member probes: one over a File harvest's table, one over a Name key's fields

std::optional<std::optional<ValueType>> probe_table_field_type(const DeferredState& state, const DeferredKey& key,
                                                               const PathSet* excluded, std::string_view table,
                                                               std::string_view field) {
  // The lookup gives the inner optional and the state adds the outer one. An empty outer value is
  // a Miss; a set outer value around an empty inner one means the table, the field or its type is
  // not there.
  return state.probe(key, excluded, [&](const HarvestRef& harvest) { return table_field_type(harvest, table, field); });
}

std::optional<std::optional<ValueType>> probe_fields_field_type(const DeferredState& state, const DeferredKey& key,
                                                                const PathSet* excluded, std::string_view field) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) -> std::optional<ValueType> {
    // The harvest's fields already belong to one table, so no table name is needed. A harvest
    // without them is read like a missing field: the inner optional is empty, and it is not
    // reported as a Miss.
    const TableFields* fields = harvest.fields();
    const MergedField* merged = fields ? probed_merged_field(*fields, field) : nullptr;
    return merged ? copy_out(merged->type) : std::nullopt;
  });
}

std::optional<OtherWritersType> probe_table_member_a(const DeferredState& state, const DeferredKey& key,
                                                     const PathSet* excluded, std::string_view table,
                                                     std::string_view field, std::string_view current_file) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) {
    const TableFields* fields = probed_file_table_fields(harvest, table);
    // A table that is not listed gives the same Absent as a field that is not merged, which leaves
    // the outer nullopt to mean Miss alone.
    return fields ? other_writers_type(*fields, field, current_file) : OtherWritersType::absent();
  });
}

std::optional<OtherWritersType> probe_fields_member_a(const DeferredState& state, const DeferredKey& key,
                                                      const PathSet* excluded, std::string_view field,
                                                      std::string_view current_file) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) {
    const TableFields* fields = harvest.fields();
    // From here the rules are those of probe_table_member_a; the table lookup is the sole step
    // left out.
    return fields ? other_writers_type(*fields, field, current_file) : OtherWritersType::absent();
  });
}

std::optional<std::optional<ValueType>> probe_table_member_b(const DeferredState& state, const DeferredKey& key,
                                                             const PathSet* excluded, std::string_view table,
                                                             std::string_view field, std::string_view current_file) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) -> std::optional<ValueType> {
    const TableFields* fields = probed_file_table_fields(harvest, table);
    // The inner value is set just when the field is enriched and the current file is its single
    // writer. For any other file it is empty, even if the merged field has a type.
    return fields ? harvest_entry_by_name_b(field, current_file, *fields) : std::nullopt;
  });
}

std::optional<std::optional<ValueType>> probe_fields_member_b(const DeferredState& state, const DeferredKey& key,
                                                              const PathSet* excluded, std::string_view field,
                                                              std::string_view current_file) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) -> std::optional<ValueType> {
    const TableFields* fields = harvest.fields();
    // This uses the same single-writer rule as probe_table_member_b, so a change to
    // harvest_entry_by_name_b alters both probes together.
    return fields ? harvest_entry_by_name_b(field, current_file, *fields) : std::nullopt;
  });
}

std::optional<std::optional<ValueType>> probe_table_member_c(const DeferredState& state, const DeferredKey& key,
                                                             const PathSet* excluded, std::string_view table,
                                                             std::string_view field, std::string_view current_file) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) -> std::optional<ValueType> {
    const TableFields* fields = probed_file_table_fields(harvest, table);
    // A file that writes the field gets the extended type if there is one; other files get the
    // merged type. The current file thus changes which type is returned, not whether the field is
    // found.
    return fields ? harvest_entry_by_name_c(field, current_file, *fields) : std::nullopt;
  });
}

std::optional<std::optional<ValueType>> probe_fields_member_c(const DeferredState& state, const DeferredKey& key,
                                                              const PathSet* excluded, std::string_view field,
                                                              std::string_view current_file) {
  return state.probe(key, excluded, [&](const HarvestRef& harvest) -> std::optional<ValueType> {
    const TableFields* fields = harvest.fields();
    // The choice between extended and merged type is again left to harvest_entry_by_name_c, which
    // keeps this probe in step with probe_table_member_c.
    return fields ? harvest_entry_by_name_c(field, current_file, *fields) : std::nullopt;
  });
}

}  // namespace orvane::engine::analysis::deferred
