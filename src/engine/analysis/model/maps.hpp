// The hash containers of the analysis records: id-keyed maps and sets with the
// multiplicative id hash, and text-keyed ones probed by string_view without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/ids.hpp"
#include "core/text_hash.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::analysis::model {

using core::ExprId;
using core::FunctionIndex;
using core::GLOBAL_ID_BASE;
using core::ScopeIndex;
using core::SymbolIndex;
using core::TableIndex;
using syntax::TextRange;
using syntax::TextSize;

// Text keys: one unkeyed inline hash, heterogeneous lookup by string_view. Kept `noexcept`, so
// nodes hold no hash of their own; a bucket walk re-hashes neighbours, which the inline hash
// keeps cheap. Always inlined, as the hash is: a call per bucket step costs a short name's hash.
struct StringHash {
  using is_transparent = void;
  [[gnu::always_inline]] std::size_t operator()(std::string_view text) const noexcept { return core::text_hash(text); }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

template <class K, class V>
using IdMap = std::unordered_map<K, V, core::IdHash>;
template <class K>
using IdSet = std::unordered_set<K, core::IdHash>;

// (symbol, version position) pairs and other id pairs.
template <class A, class B>
using IdPairSet = std::unordered_set<std::pair<A, B>, core::IdPairHash>;
template <class A, class B, class V>
using IdPairMap = std::unordered_map<std::pair<A, B>, V, core::IdPairHash>;
using VersionKey = std::pair<SymbolIndex, std::uint64_t>;
using VersionSet = IdPairSet<SymbolIndex, std::uint64_t>;

// Byte offsets and byte ranges as keys.
template <class V>
using OffsetMap = std::unordered_map<TextSize, V, core::IdHash>;
struct RangeHash {
  std::size_t operator()(TextRange r) const noexcept { return core::hash_id_pair(r.start, r.end); }
};
template <class V>
using RangeMap = std::unordered_map<TextRange, V, RangeHash>;

// (table, field name) pairs.
struct TableFieldHash {
  std::size_t operator()(const std::pair<TableIndex, std::string>& p) const noexcept {
    return core::hash_id_pair(p.first.value(), core::text_hash(p.second));
  }
};
using TableFieldSet = std::unordered_set<std::pair<TableIndex, std::string>, TableFieldHash>;

}  // namespace orvane::engine::analysis::model
