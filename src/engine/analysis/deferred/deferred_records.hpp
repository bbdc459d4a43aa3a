// The records the cross-file machinery passes around and caches: keys, questions,
// cached entries, the harvests a writer file exports and the writer-group records.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/boxed_table.hpp"
#include "core/external_location.hpp"
#include "core/ids.hpp"
#include "core/overload.hpp"
#include "core/path_key.hpp"
#include "core/value_type.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

// Paths compare component by component ("/" and "\" alike); one key type everywhere.
using PathSet = core::PathSet;
template <class V>
using PathMap = core::PathMap<V>;

// ---- keys and questions

// What a lookup asks about: the facts of one writer file, or of one named global table
// whose fields several files write.
struct DeferredKey {
  enum class Kind : std::uint8_t { File = 0, Name = 1 };
  Kind kind = Kind::File;
  std::string text;  // the path of a File key, the table name of a Name key

  static DeferredKey file(std::string path) { return {Kind::File, std::move(path)}; }
  static DeferredKey name(std::string table) { return {Kind::Name, std::move(table)}; }
  bool is_file() const noexcept { return kind == Kind::File; }
  bool is_name() const noexcept { return kind == Kind::Name; }

  // File keys by path equality, Name keys byte for byte.
  friend bool operator==(const DeferredKey& a, const DeferredKey& b) noexcept;
  // All File keys first (path order, component by component), then Name keys by bytes.
  friend std::strong_ordering operator<=>(const DeferredKey& a, const DeferredKey& b) noexcept;
};

// Multiply-rotate hash over the variant number, then the path (consistent with path
// equality) or the name's bytes.
struct DeferredKeyHash {
  std::size_t operator()(const DeferredKey& key) const noexcept;
};
using DeferredKeySet = std::unordered_set<DeferredKey, DeferredKeyHash>;
template <class V>
using DeferredKeyMap = std::unordered_map<DeferredKey, V, DeferredKeyHash>;

// The question asked of a key: which harvest map answers, with which second key.
struct DeferredQuery {
  struct FunctionSignature {  // 0: a shared function id
    std::uint64_t function = 0;
    friend bool operator==(const FunctionSignature&, const FunctionSignature&) = default;
  };
  struct GlobalType {  // 1: a shared symbol id
    std::uint64_t symbol = 0;
    friend bool operator==(const GlobalType&, const GlobalType&) = default;
  };
  struct CallSiteType {  // 2: a byte offset in the writer file
    std::uint32_t offset = 0;
    friend bool operator==(const CallSiteType&, const CallSiteType&) = default;
  };
  struct CallReturns {  // 3: the two names the index records for a call
    std::string first;
    std::string second;
    friend bool operator==(const CallReturns&, const CallReturns&) = default;
  };
  struct KeyedReturns {  // 4: kind 0 a shared expression id, kind 1 a shared symbol id
    std::uint32_t kind = 0;
    std::uint64_t id = 0;
    friend bool operator==(const KeyedReturns&, const KeyedReturns&) = default;
  };
  struct TableName {  // 5
    std::string table;
    friend bool operator==(const TableName&, const TableName&) = default;
  };
  struct FieldName {  // 6
    std::string field;
    friend bool operator==(const FieldName&, const FieldName&) = default;
  };
  struct WholeEntry {  // 7
    friend bool operator==(const WholeEntry&, const WholeEntry&) = default;
  };
  using Variant =
      std::variant<FunctionSignature, GlobalType, CallSiteType, CallReturns, KeyedReturns, TableName, FieldName, WholeEntry>;
  Variant value;

  friend bool operator==(const DeferredQuery&, const DeferredQuery&) = default;
};

// The writer files of a shared expression or symbol and the restrict flag: when set and
// the reading file's path is known, only writers under the reader's deepest root count.
struct WriterEntry {
  std::vector<std::string> paths;
  bool restrict_to_root = false;
  friend bool operator==(const WriterEntry&, const WriterEntry&) = default;
};

// ---- harvests

// What one file says about a global function it defines.
struct HarvestedSignature {
  std::vector<ValueType> return_annotations;
  std::vector<core::ResolvedOverload> overloads;
  std::vector<std::optional<ValueType>> param_types;
  std::vector<std::string> generic_names;
  // Positions of `param_types` that the writer only inferred, ascending.
  std::vector<std::uint32_t> inferred_param_positions;
  friend bool operator==(const HarvestedSignature&, const HarvestedSignature&) = default;
};

// What one file stores through one global path root. Readers use `types` and the
// disjunction of the two flags.
struct PathWriteHarvest {
  std::vector<ValueType> types;  // no structural duplicates
  bool stores_function = false;
  bool other_access = false;
  friend bool operator==(const PathWriteHarvest&, const PathWriteHarvest&) = default;
};

// Writes to one member of a field (T.F.m = v).
struct NestedFieldWrite {
  std::vector<ValueType> types;  // first-written order, no structural duplicates
  core::ExternalLocation location;  // the first write
  friend bool operator==(const NestedFieldWrite&, const NestedFieldWrite&) = default;
};

// What one file says about one field T.F.
struct FieldHarvest {
  std::vector<ValueType> types;
  std::vector<ValueType> indexed_value_types;
  std::optional<ValueType> declared;
  // Boxed: few fields have member writes, and every writer file's harvest keeps one record
  // per field it writes for as long as the cross-file cache holds it.
  core::BoxedTable<std::map<std::string, NestedFieldWrite>> nested_fields;
  std::uint8_t drop_nil = 0;
  std::uint8_t has_untyped_write = 0;
  std::uint8_t is_write = 0;
  std::uint8_t assigns_table = 0;
  std::uint8_t has_indexed_writes = 0;

  // Appends the other's types without structural duplicates, or-s its flags and merges
  // its nested members by name; `declared` stays. A nested member without types adds nothing.
  static void merge(FieldHarvest& into, const FieldHarvest& other);
  friend bool operator==(const FieldHarvest&, const FieldHarvest&) = default;
};

struct FieldKeyHash {
  std::size_t operator()(const std::pair<std::string, std::string>& key) const noexcept;
};
// (table name, field name) to what one writer file says about that field.
using FieldWriteHarvest = std::unordered_map<std::pair<std::string, std::string>, FieldHarvest, FieldKeyHash>;

// What one writer alone gives a field.
struct WriterFieldType {
  std::string path;
  std::uint8_t mark = 0;
  std::optional<ValueType> type;
  friend bool operator==(const WriterFieldType&, const WriterFieldType&) = default;
};

// The merged verdict on one field of a shared table. Default-constructed: adds nothing.
struct MergedField {
  std::vector<WriterFieldType> writer_types;  // sorted by path; empty unless two or more writers count
  std::optional<std::string> single_writer;
  std::uint8_t single_writer_mark = 0;
  std::optional<ValueType> type;
  std::optional<ValueType> extended_type;
  std::uint8_t enriched = 0;
  friend bool operator==(const MergedField&, const MergedField&) = default;
};

struct StringKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <class V>
using NameMap = std::unordered_map<std::string, V, StringKeyHash, std::equal_to<>>;

// Field name to its merged verdict, for one table.
using TableFields = NameMap<MergedField>;

struct CallNamesHash {
  std::size_t operator()(const std::pair<std::string, std::string>& key) const noexcept;
};
struct KeyedIdHash {
  std::size_t operator()(const std::pair<std::uint32_t, std::uint64_t>& key) const noexcept {
    return core::hash_id_pair(key.first, key.second);
  }
};

// What one writer file exports. An absent key: the file does not write it; a present key
// with an empty optional: it writes it, but no usable type was harvested.
struct FileHarvest {
  std::unordered_map<std::uint64_t, HarvestedSignature, core::IdHash> function_signatures;
  std::unordered_map<std::uint64_t, std::optional<ValueType>, core::IdHash> global_types;
  std::unordered_map<std::uint32_t, std::optional<ValueType>, core::IdHash> call_site_types;
  std::unordered_map<std::pair<std::string, std::string>, std::optional<std::vector<ValueType>>, CallNamesHash>
      call_returns;
  std::unordered_map<std::pair<std::uint32_t, std::uint64_t>, PathWriteHarvest, KeyedIdHash> path_writes;
  NameMap<TableFields> table_fields;
};

// A cached result: one file's harvest (File keys) or one table's merged fields (Name keys).
struct HarvestRef {
  std::variant<std::shared_ptr<const FileHarvest>, std::shared_ptr<const TableFields>> value;

  static HarvestRef of_file(std::shared_ptr<const FileHarvest> harvest) { return {std::move(harvest)}; }
  static HarvestRef of_fields(std::shared_ptr<const TableFields> fields) { return {std::move(fields)}; }
  bool is_file() const noexcept { return value.index() == 0; }
  bool is_fields() const noexcept { return value.index() == 1; }
  // Null when the harvest is of the other kind.
  const FileHarvest* file() const noexcept;
  const TableFields* fields() const noexcept;
};

// One cached result of a key. Never changed once stored.
struct DeferredEntry {
  HarvestRef harvest;
  std::vector<std::string> in_progress;  // sorted path order
  PathSet depends_on;
  std::shared_ptr<const std::vector<std::string>> sources;
};

// The method value types one writer file gives.
struct MethodTypes {
  PathSet depends_on;
  std::unordered_map<std::uint64_t, ValueType, core::IdHash> types;
};

// ---- writer groups

struct WriterGroupScope {
  PathSet files;
  DeferredKeySet keys;
};

// Key to result of one fixpoint iteration of a cyclic writer group.
struct IterationResults {
  DeferredKeyMap<HarvestRef> entries;

  // File keys match by path equality, Name keys byte for byte; null when absent.
  const HarvestRef* get(const DeferredKey& key) const;
};

struct CycleIteration {
  std::vector<DeferredKey> keys;  // group order
  std::shared_ptr<const IterationResults> answers;  // absent in the first iteration
};

// Membership by key equality; an empty set holds nothing.
bool key_set_contains(const DeferredKeySet& keys, const DeferredKey& key);

}  // namespace orvane::engine::analysis::deferred
