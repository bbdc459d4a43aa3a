// The stored form of the values that make up the stub records: integers, ids,
// texts, options, sequences, pairs and maps by the byte rules of the codec, and
// every record type through its Codec specialisation. Hash maps and sets are
// written in key order, so equal stores give equal bytes; reading accepts any
// order and lets a later duplicate key win.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/boxed_table.hpp"
#include "core/boxed_vector.hpp"
#include "core/external_location.hpp"
#include "core/flavor.hpp"
#include "core/ids.hpp"
#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/compact_list.hpp"
#include "engine/analysis/model/flag_list.hpp"
#include "engine/analysis/model/merge_sources.hpp"
#include "engine/analysis/model/optional_box.hpp"
#include "engine/analysis/model/ordered_map.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/blob_codec/annotation_type_codec.hpp"
#include "engine/annotations/blob_codec/external_location_codec.hpp"
#include "engine/annotations/blob_codec/scan_index_codec.hpp"
#include "engine/annotations/blob_codec/secret_meta_codec.hpp"
#include "engine/annotations/blob_codec/value_type_codec.hpp"
#include "engine/annotations/optional_text_list.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::pre_globals::blob {

using platform::binary::Decoder;
using platform::binary::Encoder;

// One specialisation per record type: `write(encoder, value)` and `read(decoder, value)`,
// the latter filling a default-made value.
template <class T>
struct Codec;

// The type-model values keep the codec of the annotations component. The call is qualified,
// so every `encode`/`decode` overload it may pick must be declared above, whatever the
// includer included first.
template <class T>
struct TypeModelCodec {
  static void write(Encoder& e, const T& value) { annotations::blob_codec::encode(e, value); }
  static void read(Decoder& d, T& value) { annotations::blob_codec::decode(d, value); }
};
// These specialisations take both functions from TypeModelCodec by inheritance, and write_value
// and read_value reach them through their last branch.
template <>
struct Codec<core::ValueType> : TypeModelCodec<core::ValueType> {};
template <>
struct Codec<annotations::AnnotationType> : TypeModelCodec<annotations::AnnotationType> {};
template <>
struct Codec<core::ExternalLocation> : TypeModelCodec<core::ExternalLocation> {};
template <>
struct Codec<core::SecretPredicate> : TypeModelCodec<core::SecretPredicate> {};
template <>
struct Codec<core::SecretMetaBox> : TypeModelCodec<core::SecretMetaBox> {};

namespace detail {
// The flags below sort types for the branches of write_value and read_value. The general template
// says false and a partial specialisation turns the flag on for one family, so a new container
// needs a flag as well as a branch in both functions.
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
// std::vector<bool> matches this too, which is why its own branch has to stand before the general
// list branch in both functions.
template <class T>
inline constexpr bool is_vector = false;
template <class T, class A>
inline constexpr bool is_vector<std::vector<T, A>> = true;
template <class T>
inline constexpr bool is_compact_list = false;
template <class T>
inline constexpr bool is_compact_list<analysis::model::CompactList<T>> = true;
template <class T>
inline constexpr bool is_merge_sources = std::is_same_v<T, analysis::model::MergeSources>;
template <class T>
inline constexpr bool is_optional_box = false;
template <class T>
inline constexpr bool is_optional_box<analysis::model::OptionalBox<T>> = true;
// Boxed members are stored as the optional value or list they stand for.
template <class T>
inline constexpr bool is_optional_box<core::BoxedOptional<T>> = true;
template <class T>
inline constexpr bool is_boxed_vector = false;
template <class T>
inline constexpr bool is_boxed_vector<core::BoxedVector<T>> = true;
// A boxed table adds nothing to the bytes: the table inside is written as if it stood there
// unboxed.
template <class T>
inline constexpr bool is_boxed_table = false;
template <class C>
inline constexpr bool is_boxed_table<core::BoxedTable<C>> = true;
template <class T>
inline constexpr bool is_pair = false;
template <class A, class B>
inline constexpr bool is_pair<std::pair<A, B>> = true;
template <class T>
inline constexpr bool is_record_index = false;
template <class Tag>
inline constexpr bool is_record_index<core::RecordIndex<Tag>> = true;
// Hasher, key equality and allocator are parameters here, so maps with a custom hasher are
// recognised as well.
template <class T>
inline constexpr bool is_hash_map = false;
template <class K, class V, class H, class E, class A>
inline constexpr bool is_hash_map<std::unordered_map<K, V, H, E, A>> = true;
template <class T>
inline constexpr bool is_hash_set = false;
template <class K, class H, class E, class A>
inline constexpr bool is_hash_set<std::unordered_set<K, H, E, A>> = true;
template <class T>
inline constexpr bool is_ordered_map = false;
template <class V>
inline constexpr bool is_ordered_map<analysis::model::OrderedStringMap<V>> = true;

// The write order of hash-map keys: texts by bytes, ids by number; other key
// types order through their codec's `less`.
template <class K>
bool key_less(const K& a, const K& b) {
  // std::string compares its characters as unsigned bytes, so the order does not depend on locale
  // or on whether char is signed.
  if constexpr (std::is_same_v<K, std::string> || std::is_same_v<K, std::uint64_t>) {
    return a < b;
  } else if constexpr (is_record_index<K>) {
    return a.value() < b.value();
  } else {
    // A key type of any other kind needs a static `less` in its Codec, or the map holding it does
    // not compile. It must be a strict ordering that tells unequal keys apart, since otherwise
    // equal stores could be written differently.
    return Codec<K>::less(a, b);
  }
}

// The entries of a hash container in key order.
template <class Container, class Key>
std::vector<const typename Container::value_type*> sorted_entries(const Container& container, Key&& key_of) {
  // Holds pointers into the container instead of copies, so the result is usable only while the
  // container lives and keeps its entries.
  std::vector<const typename Container::value_type*> entries;
  entries.reserve(container.size());
  for (const auto& entry : container) entries.push_back(&entry);
  // std::sort is not stable, but keys in these containers are unique, so the key order alone
  // settles the result and the hash order leaves no trace.
  std::sort(entries.begin(), entries.end(),
            [&](const auto* a, const auto* b) { return key_less(key_of(*a), key_of(*b)); });
  return entries;
}
}  // namespace detail

// Writes `value` by the rules of its type; `field` names it when a text is refused.
template <class T>
void write_value(Encoder& e, const T& value, std::string_view field) {
  using namespace detail;
  // Types are matched exactly and the first matching branch is compiled in. A type without a
  // branch, such as a signed integer, ends at Codec<T> and fails to compile there unless it has a
  // specialisation, so a missing rule shows at build time.
  if constexpr (std::is_same_v<T, bool>) {
    e.write_bool(value);
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    e.write_u8(value);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    e.write_u32(value);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    e.write_u64(value);
  } else if constexpr (is_record_index<T>) {
    e.write_u64(value.value());
  } else if constexpr (std::is_same_v<T, core::NodeId>) {
    e.write_u32(value.value());
  } else if constexpr (std::is_same_v<T, core::FlavorSet>) {
    e.write_u8(value.bits());
  } else if constexpr (std::is_same_v<T, syntax::TextRange>) {
    e.write_u32(value.start);
    e.write_u32(value.end);
  } else if constexpr (std::is_same_v<T, std::string>) {
    e.write_string(value, field);
  } else if constexpr (is_optional<T>) {
    // The tag says whether a value follows; an absent one takes no bytes beyond the tag.
    e.write_option_tag(value.has_value());
    if (value) write_value(e, *value, field);
  } else if constexpr (is_optional_box<T>) {
    e.write_option_tag(value.has_value());
    if (value) write_value(e, *value, field);
  } else if constexpr (std::is_same_v<T, std::vector<bool>> || std::is_same_v<T, analysis::model::FlagList>) {
    // Flags go out one bool at a time after the count: {true, false} gives the count 2 and then
    // two bools.
    e.write_count(value.size());
    for (const bool flag : value) e.write_bool(flag);
  } else if constexpr (is_vector<T> || is_compact_list<T> || is_boxed_vector<T> || is_merge_sources<T> ||
                       std::is_same_v<T, annotations::OptionalTextList>) {
    // These list types share one stored form, so a member can change from one to another without
    // changing the bytes. The field name is handed down, and a text refused deep in a nested list
    // is still reported under the outer member.
    e.write_count(value.size());
    for (const auto& element : value) write_value(e, element, field);
  } else if constexpr (is_boxed_table<T>) {
    write_value(e, value.get(), field);
  } else if constexpr (is_pair<T>) {
    write_value(e, value.first, field);
    write_value(e, value.second, field);
  } else if constexpr (is_hash_map<T>) {
    e.write_count(value.size());
    // The key function returns a reference, so sorting copies no keys. A map holding b to 1 and a
    // to 2 is written as the count 2, then a, 2, b, 1, whatever order the hash table yields.
    for (const auto* entry : sorted_entries(value, [](const auto& kv) -> const auto& { return kv.first; })) {
      write_value(e, entry->first, field);
      write_value(e, entry->second, field);
    }
  } else if constexpr (is_hash_set<T>) {
    e.write_count(value.size());
    for (const auto* element : sorted_entries(value, [](const auto& k) -> const auto& { return k; })) {
      write_value(e, *element, field);
    }
  } else if constexpr (is_ordered_map<T>) {
    // Insertion order is the record's own order and is kept.
    e.write_count(value.size());
    for (const auto& [key, mapped] : value) {
      e.write_string(key, field);
      write_value(e, mapped, field);
    }
  } else if constexpr (std::is_same_v<T, analysis::model::OrderedStringSet>) {
    // Written in the set's own iteration order without sorting, and read back by inserting in that
    // same order.
    e.write_count(value.size());
    for (const std::string& element : value) e.write_string(element, field);
  } else {
    Codec<T>::write(e, value);
  }
}

// Reads one value of `value`'s type into it (a default-made value).
template <class T>
void read_value(Decoder& d, T& value) {
  using namespace detail;
  // Mirror of write_value: each branch must take the same widths in the same order as its
  // counterpart there. The bytes carry no type marks of their own, so a mismatch would make the
  // following values be read from the wrong place.
  if constexpr (std::is_same_v<T, bool>) {
    value = d.read_bool();
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    value = d.read_u8();
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    value = d.read_u32();
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    value = d.read_u64();
  } else if constexpr (is_record_index<T>) {
    value = T(d.read_u64());
  } else if constexpr (std::is_same_v<T, core::NodeId>) {
    value = core::NodeId(d.read_u32());
  } else if constexpr (std::is_same_v<T, core::FlavorSet>) {
    value = core::FlavorSet(d.read_u8());
  } else if constexpr (std::is_same_v<T, syntax::TextRange>) {
    value.start = d.read_u32();
    value.end = d.read_u32();
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = d.read_string();
  } else if constexpr (is_optional<T>) {
    // Clearing first makes an absent tag give an empty option whatever was there before; emplace
    // then makes a default value that is filled in place.
    value.reset();
    if (d.read_option_tag()) read_value(d, value.emplace());
  } else if constexpr (is_optional_box<T>) {
    value.reset();
    if (d.read_option_tag()) read_value(d, value.emplace());
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
    // Cannot share the general list branch: emplace_back on std::vector<bool> yields a proxy
    // object, which does not bind to the reference read_value takes.
    const std::uint64_t count = d.read_count();
    value.clear();
    // The count is just a number read from the blob, so reservation may grant less than it asks
    // for. The loop still reads the full count, and the list grows as flags really arrive.
    value.reserve(Decoder::reservation<std::uint8_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) value.push_back(d.read_bool());
  } else if constexpr (std::is_same_v<T, analysis::model::FlagList>) {
    const std::uint64_t count = d.read_count();
    value.clear();
    value.reserve(Decoder::reservation<std::uint8_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) value.push_back(d.read_bool());
  } else if constexpr (is_vector<T>) {
    using E = typename T::value_type;
    const std::uint64_t count = d.read_count();
    value.clear();
    // True when reservation grants the whole count. The list then gets its final capacity at once,
    // and elements are read straight into their places without ever being moved.
    if (count <= Decoder::reservation<E>(count)) {
      value.reserve(count);
      for (std::uint64_t i = 0; i < count; ++i) read_value(d, value.emplace_back());
    } else {
      // Past what may be reserved on the count's word alone: elements go into chunks
      // that never move, and into one list of the exact size once they all arrived.
      analysis::model::ChunkedVec<E> arrived;
      for (std::uint64_t i = 0; i < count; ++i) read_value(d, arrived.emplace_back());
      // Runs after all reads have succeeded, so the exact allocation is backed by elements that
      // exist rather than by the stored count.
      value.reserve(arrived.size());
      for (E& element : arrived) value.push_back(std::move(element));
    }
  } else if constexpr (is_boxed_vector<T> || is_merge_sources<T> || std::is_same_v<T, annotations::OptionalTextList>) {
    std::vector<typename T::value_type> list;
    // Goes through a plain vector to reuse the bounded reservation and the chunked path above; the
    // finished list is then moved over in one assignment.
    read_value(d, list);
    value = std::move(list);
  } else if constexpr (is_boxed_table<T>) {
    // The type is taken from what get() returns, stripped of const and reference, so a modifiable
    // table can be filled on the side and moved into the box when complete.
    std::remove_cvref_t<decltype(value.get())> table;
    read_value(d, table);
    value = std::move(table);
  } else if constexpr (is_compact_list<T>) {
    // Nothing is reserved from the count here; the list grows by one with each element read.
    const std::uint64_t count = d.read_count();
    value.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
      typename T::value_type element{};
      read_value(d, element);
      value.push_back(element);
    }
  } else if constexpr (is_pair<T>) {
    // First before second, as written; swapping these two lines would misread pairs of differing
    // types and exchange the halves of like ones.
    read_value(d, value.first);
    read_value(d, value.second);
  } else if constexpr (is_hash_map<T>) {
    const std::uint64_t count = d.read_count();
    value.clear();
    value.reserve(Decoder::reservation<typename T::value_type>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      // Key and value are made afresh for each entry, because read_value expects a default-made
      // target and the previous ones were moved from.
      typename T::key_type key{};
      read_value(d, key);
      typename T::mapped_type mapped{};
      read_value(d, mapped);
      // With insert_or_assign, stored entries a to 1 and a to 2 leave a single entry a to 2, so
      // the map can end up smaller than the count. A plain insert would keep the 1.
      value.insert_or_assign(std::move(key), std::move(mapped));
    }
  } else if constexpr (is_hash_set<T>) {
    const std::uint64_t count = d.read_count();
    value.clear();
    value.reserve(Decoder::reservation<typename T::value_type>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      typename T::value_type element{};
      read_value(d, element);
      // A repeated element is dropped by the set, so its size may stay below the count.
      value.insert(std::move(element));
    }
  } else if constexpr (is_ordered_map<T>) {
    const std::uint64_t count = d.read_count();
    value.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string key = d.read_string();
      // decltype does not evaluate its operand, so no lookup takes place; the expression serves to
      // name the mapped type.
      std::remove_cvref_t<decltype(*value.find(key))> mapped{};
      read_value(d, mapped);
      // Entries are inserted in stored order, which restores the order the record was written
      // with, so the sequence of the bytes matters here, unlike for hash maps.
      value.insert_or_assign(key, std::move(mapped));
    }
  } else if constexpr (std::is_same_v<T, analysis::model::OrderedStringSet>) {
    const std::uint64_t count = d.read_count();
    value.clear();
    for (std::uint64_t i = 0; i < count; ++i) value.insert(d.read_string());
  } else {
    // Record types end here. Their Codec usually calls back into these functions for its members,
    // so nesting follows the types.
    Codec<T>::read(d, value);
  }
}

}  // namespace orvane::engine::pre_globals::blob
