// OptionalTextList: a list of optional texts kept in one word, with no heap block, while every entry is blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::engine::annotations {

// Reads like std::vector<std::optional<std::string>> (iteration by pointer, size, [], = list,
// == by value) and converts to `const std::vector<...>&`. Most lists of return labels and
// descriptions are one blank per `---@return`: such a list is held as its length alone and reads
// through a shared list of blanks. A list with a text in it, or longer than that shared list, is
// held in a vector of its own. Copies are deep; a moved-from list is empty.
class OptionalTextList {
 public:
  using value_type = std::optional<std::string>;
  using Texts = std::vector<value_type>;
  using size_type = std::size_t;
  using const_iterator = const value_type*;

  // The longest list held as a length alone.
  static constexpr size_type kMaxBlankRun = 8;

  OptionalTextList() noexcept = default;
  OptionalTextList(Texts texts) { assign(std::move(texts)); }  // NOLINT: implicit by design
  OptionalTextList(std::initializer_list<value_type> list) : OptionalTextList(Texts(list)) {}
  OptionalTextList(const OptionalTextList& o) : word_(o.held() ? box(Texts(*o.held())) : o.word_) {}
  OptionalTextList(OptionalTextList&& o) noexcept : word_(std::exchange(o.word_, 0)) {}
  OptionalTextList& operator=(const OptionalTextList& o) {
    if (this != &o) *this = OptionalTextList(o);
    return *this;
  }
  OptionalTextList& operator=(OptionalTextList&& o) noexcept {
    if (this != &o) {
      release();
      word_ = std::exchange(o.word_, 0);
    }
    return *this;
  }
  OptionalTextList& operator=(Texts texts) {
    assign(std::move(texts));
    return *this;
  }
  OptionalTextList& operator=(std::initializer_list<value_type> list) { return *this = Texts(list); }
  ~OptionalTextList() { release(); }

  // `n` blanks: a run up to kMaxBlankRun takes no heap block, where a list of them made
  // aside and assigned would take one and free it.
  static OptionalTextList blanks_of(size_type n) {
    OptionalTextList list;
    list.word_ = n <= kMaxBlankRun ? (n == 0 ? 0 : (static_cast<std::uintptr_t>(n) << 1) | 1) : boxed_blanks(n);
    return list;
  }

  const Texts& vector() const noexcept {
    if (const Texts* texts = held()) return *texts;
    return blanks(word_ >> 1);
  }
  operator const Texts&() const noexcept { return vector(); }  // NOLINT: implicit by design
  Texts to_vector() const { return vector(); }

  bool empty() const noexcept { return word_ == 0; }
  size_type size() const noexcept { return vector().size(); }
  const value_type* data() const noexcept { return vector().data(); }
  const value_type* begin() const noexcept { return data(); }
  const value_type* end() const noexcept { return data() + size(); }
  const value_type& operator[](size_type i) const noexcept { return vector()[i]; }
  const value_type& front() const noexcept { return vector().front(); }
  const value_type& back() const noexcept { return vector().back(); }

  void push_back(value_type value) {
    Texts texts = to_vector();
    texts.push_back(std::move(value));
    assign(std::move(texts));
  }
  void clear() noexcept {
    release();
    word_ = 0;
  }

  friend bool operator==(const OptionalTextList& a, const OptionalTextList& b) {
    if (a.word_ == b.word_) return true;  // one list, or blank runs of one length
    return a.vector() == b.vector();
  }
  friend bool operator==(const OptionalTextList& a, const Texts& b) { return a.vector() == b; }

 private:
  // The shared list of `n` blanks, n <= kMaxBlankRun.
  static const Texts& blanks(size_type n) noexcept;
  static std::uintptr_t box(Texts&& texts) { return reinterpret_cast<std::uintptr_t>(new Texts(std::move(texts))); }
  // Out of line: a long run is rare, and the common forms then stay in line.
  static std::uintptr_t boxed_blanks(size_type n);
  static void drop(const Texts* texts) noexcept;

  // The vector of its own, or null while the list is empty or a run of blanks.
  const Texts* held() const noexcept {
    return (word_ & 1) != 0 ? nullptr : reinterpret_cast<const Texts*>(word_);
  }
  // In line, the test alone: most lists hold no vector, and a call per list cost more than the test.
  void release() noexcept {
    if (const Texts* texts = held()) drop(texts);
  }
  void assign(Texts&& texts);

  // 0: empty. Low bit set: `word_ >> 1` blanks. Otherwise the address of a Texts of its own.
  std::uintptr_t word_ = 0;
};

}  // namespace orvane::engine::annotations
