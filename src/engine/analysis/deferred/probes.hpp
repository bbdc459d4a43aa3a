// The cache probes: what the first usable entry of a key holds for one second key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"

namespace orvane::engine::analysis::deferred {

// Miss: nothing usable cached (analyse and probe again). Absent: the writers were
// analysed and say nothing. Found: the value.
template <class T>
struct ProbeResult {
  enum class Outcome : std::uint8_t { Miss, Absent, Found };
  Outcome outcome = Outcome::Miss;
  T value{};

  static ProbeResult miss() { return {}; }
  static ProbeResult absent() { return {Outcome::Absent, T{}}; }
  static ProbeResult found(T v) { return {Outcome::Found, std::move(v)}; }
  bool is_miss() const noexcept { return outcome == Outcome::Miss; }
  bool is_absent() const noexcept { return outcome == Outcome::Absent; }
  bool is_found() const noexcept { return outcome == Outcome::Found; }
};

// What the other writers of a field give it: absent (the name is not merged, or the
// current file is not among its writers), no type, or a type.
struct OtherWritersType {
  enum class Kind : std::uint8_t { Absent, NoType, Typed };
  Kind kind = Kind::Absent;
  std::optional<ValueType> type;

  static OtherWritersType absent() { return {}; }
  static OtherWritersType no_type() { return {Kind::NoType, std::nullopt}; }
  static OtherWritersType typed(ValueType t) { return {Kind::Typed, std::move(t)}; }
  bool is_absent() const noexcept { return kind == Kind::Absent; }
  bool is_no_type() const noexcept { return kind == Kind::NoType; }
  bool is_typed() const noexcept { return kind == Kind::Typed; }
};

// The `types` of a path write and whether it stores a known function or has a value-less access.
struct KeyedReturns {
  std::vector<ValueType> types;
  bool other_write = false;
};

// ---- lookups over one harvest

// The record of shared function `id`, cloned; nothing for a Fields harvest or a missing id.
std::optional<HarvestedSignature> function_signature(const HarvestRef& harvest, std::uint64_t id);
// The general type of field `field` of table `table` in a File harvest.
std::optional<ValueType> table_field_type(const HarvestRef& harvest, std::string_view table, std::string_view field);
OtherWritersType other_writers_type(const TableFields& fields, std::string_view field, std::string_view current_file);

// ---- the probes; `excluded` may be null. A nullopt outer optional is a Miss; for the
// probes whose Absent is "no type", Absent and a found value without a type look alike.

ProbeResult<HarvestedSignature> probe_function_signature(const DeferredState& state, const DeferredKey& key,
                                                         const PathSet* excluded, std::uint64_t function_id);
ProbeResult<std::optional<ValueType>> probe_global_type(const DeferredState& state, const DeferredKey& key,
                                                        const PathSet* excluded, std::uint64_t symbol_id);
ProbeResult<std::optional<ValueType>> probe_call_site_type(const DeferredState& state, const DeferredKey& key,
                                                           const PathSet* excluded, std::uint32_t offset);
ProbeResult<std::optional<std::vector<ValueType>>> probe_call_returns(const DeferredState& state,
                                                                      const DeferredKey& key, const PathSet* excluded,
                                                                      std::string_view first, std::string_view second);
ProbeResult<KeyedReturns> probe_keyed_returns(const DeferredState& state, const DeferredKey& key,
                                              const PathSet* excluded, std::uint32_t kind, std::uint64_t id);
bool probe_any_usable(const DeferredState& state, const DeferredKey& key, const PathSet* excluded);
std::optional<std::optional<ValueType>> probe_table_field_type(const DeferredState& state, const DeferredKey& key,
                                                               const PathSet* excluded, std::string_view table,
                                                               std::string_view field);
std::optional<std::optional<ValueType>> probe_fields_field_type(const DeferredState& state, const DeferredKey& key,
                                                                const PathSet* excluded, std::string_view field);
std::optional<OtherWritersType> probe_table_member_a(const DeferredState& state, const DeferredKey& key,
                                                     const PathSet* excluded, std::string_view table,
                                                     std::string_view field, std::string_view current_file);
std::optional<OtherWritersType> probe_fields_member_a(const DeferredState& state, const DeferredKey& key,
                                                      const PathSet* excluded, std::string_view field,
                                                      std::string_view current_file);
std::optional<std::optional<ValueType>> probe_table_member_b(const DeferredState& state, const DeferredKey& key,
                                                             const PathSet* excluded, std::string_view table,
                                                             std::string_view field, std::string_view current_file);
std::optional<std::optional<ValueType>> probe_fields_member_b(const DeferredState& state, const DeferredKey& key,
                                                              const PathSet* excluded, std::string_view field,
                                                              std::string_view current_file);
std::optional<std::optional<ValueType>> probe_table_member_c(const DeferredState& state, const DeferredKey& key,
                                                             const PathSet* excluded, std::string_view table,
                                                             std::string_view field, std::string_view current_file);
std::optional<std::optional<ValueType>> probe_fields_member_c(const DeferredState& state, const DeferredKey& key,
                                                              const PathSet* excluded, std::string_view field,
                                                              std::string_view current_file);

}  // namespace orvane::engine::analysis::deferred
