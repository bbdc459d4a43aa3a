// SymbolName: the name of a symbol and the key of a scope's symbol map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

enum class SymbolNameKind : std::uint8_t { Name = 0, FunctionRet = 1, FileReturn = 2 };

// A variable name, a function's return slot, or the file's return value.
class SymbolName {
 public:
  struct FunctionRet {
    FunctionIndex function;
    std::uint64_t index = 0;
    friend bool operator==(const FunctionRet&, const FunctionRet&) = default;
  };
  struct FileReturn {
    friend bool operator==(FileReturn, FileReturn) { return true; }
  };
  using Variant = std::variant<std::string, FunctionRet, FileReturn>;

  SymbolName() : v_(FileReturn{}) {}
  // The text goes straight into the name: a short text is copied byte by byte on every move.
  static SymbolName name(std::string&& text) { return SymbolName(std::in_place_index<0>, std::move(text)); }
  static SymbolName name(const std::string& text) { return SymbolName(std::in_place_index<0>, text); }
  static SymbolName function_ret(FunctionIndex function, std::uint64_t index) {
    return SymbolName(Variant(FunctionRet{function, index}));
  }
  static SymbolName file_return() { return SymbolName(Variant(FileReturn{})); }

  SymbolNameKind kind() const noexcept { return static_cast<SymbolNameKind>(v_.index()); }
  bool is_name() const noexcept { return v_.index() == 0; }
  // The text of a Name, or nullptr.
  const std::string* text() const noexcept { return std::get_if<0>(&v_); }
  const FunctionRet* function_ret() const noexcept { return std::get_if<1>(&v_); }
  const Variant& variant() const noexcept { return v_; }

  friend bool operator==(const SymbolName&, const SymbolName&) = default;

 private:
  explicit SymbolName(Variant v) : v_(std::move(v)) {}
  template <std::size_t I, class... Args>
  explicit SymbolName(std::in_place_index_t<I> at, Args&&... args) : v_(at, std::forward<Args>(args)...) {}
  Variant v_;
};

// A borrowed SymbolName for lookups that must not allocate.
class SymbolNameRef {
 public:
  SymbolNameRef(const SymbolName& name) noexcept : kind_(name.kind()) {  // NOLINT: implicit by design
    if (const std::string* t = name.text()) text_ = *t;
    if (const auto* r = name.function_ret()) {
      function_ = r->function;
      index_ = r->index;
    }
  }
  static SymbolNameRef name(std::string_view text) noexcept { return SymbolNameRef(SymbolNameKind::Name, text, {}, 0); }
  static SymbolNameRef function_ret(FunctionIndex function, std::uint64_t index) noexcept {
    return SymbolNameRef(SymbolNameKind::FunctionRet, {}, function, index);
  }
  static SymbolNameRef file_return() noexcept { return SymbolNameRef(SymbolNameKind::FileReturn, {}, {}, 0); }

  SymbolNameKind kind() const noexcept { return kind_; }
  std::string_view text() const noexcept { return text_; }
  FunctionIndex function() const noexcept { return function_; }
  std::uint64_t index() const noexcept { return index_; }
  SymbolName to_owned() const;

  std::size_t hash() const noexcept { return hashed_ ? hash_ : compute_hash(); }
  // The same key with its hash computed once, for a lookup that probes many maps.
  SymbolNameRef prehashed() const noexcept {
    SymbolNameRef copy = *this;
    copy.hash_ = compute_hash();
    copy.hashed_ = true;
    return copy;
  }
  friend bool operator==(SymbolNameRef a, SymbolNameRef b) noexcept {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
      case SymbolNameKind::Name: return a.text_ == b.text_;
      case SymbolNameKind::FunctionRet: return a.function_ == b.function_ && a.index_ == b.index_;
      case SymbolNameKind::FileReturn: return true;
    }
    return false;
  }

 private:
  SymbolNameRef(SymbolNameKind kind, std::string_view text, FunctionIndex function, std::uint64_t index) noexcept
      : kind_(kind), text_(text), function_(function), index_(index) {}
  std::size_t compute_hash() const noexcept;

  SymbolNameKind kind_;
  bool hashed_ = false;
  std::string_view text_;
  FunctionIndex function_;
  std::uint64_t index_ = 0;
  std::size_t hash_ = 0;
};

// Hash and equality agree with SymbolName's ==, and accept SymbolNameRef probes.
// Deliberately not noexcept: the map then keeps each node's hash, so a probe compares
// hash codes and rebuilds no key for the nodes it walks past.
struct SymbolNameHash {
  using is_transparent = void;
  std::size_t operator()(SymbolNameRef name) const { return name.hash(); }
};
struct SymbolNameEq {
  using is_transparent = void;
  bool operator()(SymbolNameRef a, SymbolNameRef b) const noexcept { return a == b; }
  // A probe meets stored keys: compared in place, without a borrowed copy of each.
  bool operator()(const SymbolNameRef& a, const SymbolName& b) const noexcept { return same(a, b); }
  bool operator()(const SymbolName& a, const SymbolNameRef& b) const noexcept { return same(b, a); }
  bool operator()(const SymbolName& a, const SymbolName& b) const noexcept { return a == b; }

 private:
  static bool same(const SymbolNameRef& a, const SymbolName& b) noexcept {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
      case SymbolNameKind::Name: return *b.text() == a.text();
      case SymbolNameKind::FunctionRet:
        return b.function_ret()->function == a.function() && b.function_ret()->index == a.index();
      case SymbolNameKind::FileReturn: return true;
    }
    return false;
  }
};

// Name to symbol: a scope's `symbols`, the store's `scope0_symbols`.
using SymbolMap = std::unordered_map<SymbolName, SymbolIndex, SymbolNameHash, SymbolNameEq>;

// A name's hash, inline and a word at a time: names are short, and each lookup
// hashes one, so the library's out-of-line byte hash cost more than the probe.
// Reads never pass the text's end: a short tail is read as two overlapping
// halves or, below four bytes, as its first, middle and last byte.
inline std::size_t hash_name_text(std::string_view text) noexcept {
  constexpr std::uint64_t K0 = 0x9e3779b97f4a7c15ull;
  constexpr std::uint64_t K1 = 0xbf58476d1ce4e5b9ull;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  std::uint64_t h = K0 ^ (n * K1);
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * K1;
    h ^= h >> 29;
  };
  auto load32 = [](const unsigned char* q) {
    std::uint32_t w;
    std::memcpy(&w, q, sizeof w);
    return std::uint64_t{w};
  };
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    mix(w);
  }
  if (n >= 4) mix(load32(p) | (load32(p + n - 4) << 32));
  else if (n > 0) mix(std::uint64_t{p[0]} | (std::uint64_t{p[n / 2]} << 8) | (std::uint64_t{p[n - 1]} << 16));
  return static_cast<std::size_t>(h ^ (h >> 32));
}

inline std::size_t SymbolNameRef::compute_hash() const noexcept {
  switch (kind_) {
    case SymbolNameKind::Name: return hash_name_text(text_);
    case SymbolNameKind::FunctionRet: return core::hash_id_pair(function_.value(), index_) ^ 0x5bd1e995u;
    case SymbolNameKind::FileReturn: return 0x9e3779b97f4a7c15ull;
  }
  return 0;
}

inline SymbolName SymbolNameRef::to_owned() const {
  switch (kind_) {
    case SymbolNameKind::Name: return SymbolName::name(std::string(text_));
    case SymbolNameKind::FunctionRet: return SymbolName::function_ret(function_, index_);
    case SymbolNameKind::FileReturn: break;
  }
  return SymbolName::file_return();
}

}  // namespace orvane::engine::analysis::model
