// Secret-value metadata of API functions: records, tag readers and the
// predicate and restriction tables.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::core {

// Bit set of restrictions (Combat 1, Encounter 2, ChallengeMode 4, PvPMatch 8, Map 16, Chat 32).
using RestrictionBits = std::uint8_t;

// The zero value is also the default in SecretArgs, so a record nobody filled in has the strictest
// policy.
enum class SecretArgPolicy : std::uint8_t { NotAllowed = 0, AllowedWhenUntainted = 1, AllowedWhenTainted = 2 };
enum class SecretGuardKind : std::uint8_t { IsSecret = 0, Accessible = 1, AnySecret = 2 };
// The values serve as indexes into the table of failure words, so they must stay contiguous from 0
// and in that table's order.
enum class SecretFailure : std::uint8_t { ReturnNothing = 0, ReturnWithError = 1, Error = 2 };

// Annotation words: "none"/"untainted"/"tainted", "is-secret"/..., "ReturnNothing"/...
std::string_view to_word(SecretArgPolicy policy) noexcept;
std::string_view to_word(SecretGuardKind kind) noexcept;
std::string_view to_word(SecretFailure failure) noexcept;
std::optional<SecretGuardKind> parse_secret_guard_kind(std::string_view word) noexcept;

struct SecretPredicate {
  std::string name;
  std::optional<std::string> doc;
  // Compares the doc as well, so two predicates of one name with different docs are unequal.
  friend bool operator==(const SecretPredicate&, const SecretPredicate&) = default;
};

struct SecretArgs {
  SecretArgPolicy policy = SecretArgPolicy::NotAllowed;
  // Kept in the order written, which equality and to_text both depend on.
  std::vector<std::string> params;

  static std::optional<SecretArgs> parse(std::string_view text);
  std::string to_text() const;
  friend bool operator==(const SecretArgs&, const SecretArgs&) = default;
};

struct SecretGuard {
  std::string param;
  SecretGuardKind kind = SecretGuardKind::IsSecret;
  friend bool operator==(const SecretGuard&, const SecretGuard&) = default;
};

struct SecretExemption {
  std::string param;
  std::vector<std::string> values;
  friend bool operator==(const SecretExemption&, const SecretExemption&) = default;
};

// Links one guard parameter to one or more callee parameters; a bare word uses its own name for
// both sides.
struct SecretArgBinding {
  std::string guard_param;
  std::vector<std::string> callee_params;  // never empty

  static std::optional<SecretArgBinding> parse(std::string_view word);
  friend bool operator==(const SecretArgBinding&, const SecretArgBinding&) = default;
};

// A parsed record either has all set, with predicates and bindings empty, or names at least one
// predicate. The equals value may be present in both cases. Code that fills the fields by hand has
// to keep to this itself.
struct SecretClears {
  std::vector<std::string> predicates;
  bool all = false;
  std::vector<SecretArgBinding> bindings;
  std::optional<std::string> equals;

  static std::optional<SecretClears> parse(std::string_view text);
  friend bool operator==(const SecretClears&, const SecretClears&) = default;
};

struct SecretRestrictionGuard {
  // Any single word is accepted: parse does not look it up in restriction_table, so an unknown
  // name shows only when restriction_bit returns nothing.
  std::string restriction;
  std::optional<std::string> equals;

  static std::optional<SecretRestrictionGuard> parse(std::string_view text);
  friend bool operator==(const SecretRestrictionGuard&, const SecretRestrictionGuard&) = default;
};

struct SecretSatisfies {
  // The first word of the tag, taken as it stands; parse does not check that such a precondition
  // is declared anywhere.
  std::string precondition;
  std::vector<SecretArgBinding> bindings;

  static std::optional<SecretSatisfies> parse(std::string_view text);
  friend bool operator==(const SecretSatisfies&, const SecretSatisfies&) = default;
};

struct SecretPrecondition {
  std::string name;
  // Empty when the word after the name is not a failure mode; contract_line then uses its neutral
  // "Precondition:" wording.
  std::optional<SecretFailure> failure;
  std::optional<std::string> doc;

  static std::optional<SecretPrecondition> parse(std::string_view text);
  // "- Errors when `Name` fails", with " — doc" appended when there is a doc.
  std::string contract_line() const;
  friend bool operator==(const SecretPrecondition&, const SecretPrecondition&) = default;
};

// Everything one function declares about secret values; field order is the stored order.
struct SecretMeta {
  std::vector<SecretPredicate> when;
  std::optional<SecretArgs> args;
  std::vector<std::string> aspects;
  std::optional<SecretGuard> guard;
  std::optional<SecretExemption> unless;
  std::optional<SecretClears> clears;
  std::optional<SecretRestrictionGuard> restriction_guard;
  std::optional<SecretSatisfies> satisfies;
  std::vector<SecretPrecondition> preconditions;

  // Copies member by member. The members own their data, so the new record shares nothing with
  // this one.
  std::unique_ptr<SecretMeta> clone_boxed() const { return std::make_unique<SecretMeta>(*this); }
  friend bool operator==(const SecretMeta&, const SecretMeta&) = default;
};

// An optional, owned SecretMeta whose copy is a deep copy (records hold it this way).
class SecretMetaBox {
 public:
  SecretMetaBox() = default;
  explicit SecretMetaBox(SecretMeta meta) : ptr_(std::make_unique<SecretMeta>(std::move(meta))) {}
  SecretMetaBox(const SecretMetaBox& o) : ptr_(o.ptr_ ? o.ptr_->clone_boxed() : nullptr) {}
  // Moving hands over the pointer without copying the record and leaves the source box empty.
  SecretMetaBox(SecretMetaBox&&) noexcept = default;
  SecretMetaBox& operator=(const SecretMetaBox& o) {
    // The copy is complete before the old record is released, so a copy that throws leaves this
    // box as it was.
    if (this != &o) ptr_ = o.ptr_ ? o.ptr_->clone_boxed() : nullptr;
    return *this;
  }
  SecretMetaBox& operator=(SecretMetaBox&&) noexcept = default;

  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  const SecretMeta* get() const noexcept { return ptr_.get(); }
  SecretMeta* get() noexcept { return ptr_.get(); }
  // The box must hold a record: dereferencing an empty one is undefined, so test it with operator
  // bool first. The arrow operators have the same precondition, while get may be called on an
  // empty box and returns null.
  const SecretMeta& operator*() const noexcept { return *ptr_; }
  SecretMeta& operator*() noexcept { return *ptr_; }
  const SecretMeta* operator->() const noexcept { return ptr_.get(); }
  SecretMeta* operator->() noexcept { return ptr_.get(); }
  void reset() noexcept { ptr_.reset(); }

  // Compares the records, not the pointers. Two empty boxes are equal, but an empty box differs
  // from one that holds a default SecretMeta.
  friend bool operator==(const SecretMetaBox& a, const SecretMetaBox& b) {
    if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }

 private:
  std::unique_ptr<SecretMeta> ptr_;
};

namespace secrets {

// Result of split_head: the text before "==" and the trimmed value after it.
struct HeadSplit {
  // Both views point into the text given to split_head and are valid only as long as it is; the
  // parsers copy what they keep into strings.
  std::string_view head;
  std::optional<std::string_view> value;
};
// Marks a "==" whose value is unusable, which differs from a head without any "==", where
// HeadSplit simply has no value.
struct InvalidHead {};
using SplitHeadResult = std::variant<HeadSplit, InvalidHead>;
SplitHeadResult split_head(std::string_view text);

struct RestrictionEntry {
  std::string_view name;
  // A single bit, unlike the mask in ConditionEntry, which may join several: 15 covers the first
  // four restrictions.
  RestrictionBits bit;
};
struct ConditionEntry {
  std::string_view name;
  RestrictionBits bits;
};
// Combat, Encounter, ChallengeMode, PvPMatch, Map, Chat in bit order.
std::span<const RestrictionEntry> restriction_table() noexcept;
std::span<const ConditionEntry> condition_table() noexcept;

// Both lookups match the name exactly, case included, and return an empty optional for an unknown
// name, so a caller can tell it from a mask of 0.
std::optional<RestrictionBits> condition_bits(std::string_view name) noexcept;
std::optional<RestrictionBits> restriction_bit(std::string_view name) noexcept;
// Enum.AddOnRestrictionType.<Name> as path segments.
std::optional<RestrictionBits> addon_restriction_path_bit(std::span<const std::string> segments) noexcept;
// Gives the same answer for borrowed segments, so a caller that holds views need not build
// strings.
std::optional<RestrictionBits> addon_restriction_path_bit(std::span<const std::string_view> segments) noexcept;

// Messages of the malformed-annotation rule, one per tag reader.
inline constexpr std::string_view kSecretArgsMessage =
    "@secret-args requires one of: none, untainted, tainted, then optional parameter names "
    "(e.g. @secret-args untainted i j)";
inline constexpr std::string_view kSecretClearsMessage =
    "@secret-clears requires predicate names, then optional parameter names and `== Value` "
    "(e.g. @secret-clears SecretWhenUnitHealthMaxRestricted unit); `*` clears everything and takes no parameters";
inline constexpr std::string_view kSecretRestrictionGuardMessage =
    "@secret-restriction-guard requires a parameter or restriction type name and an optional `== Value` "
    "(e.g. @secret-restriction-guard Combat)";
inline constexpr std::string_view kSecretSatisfiesMessage =
    "@secret-satisfies requires a precondition name, then optional argument bindings "
    "(e.g. @secret-satisfies RequiresComparableUnitTokens unit1 unit2)";
// The mode words are case-sensitive: "Error" after the name is read as the mode, while "error"
// there makes the tag malformed.
inline constexpr std::string_view kSecretPreconditionMessage =
    "@secret-precondition requires a name, then an optional failure mode (ReturnNothing, ReturnWithError, Error) "
    "and an optional description (e.g. @secret-precondition RequiresUnitAuraAccess Error Requires access to unit "
    "aura data)";

}  // namespace secrets
}  // namespace orvane::core
