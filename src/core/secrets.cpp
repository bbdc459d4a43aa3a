// Readers of the secret-value tags and the predicate and restriction tables.
#include "core/secrets.hpp"

#include <array>

#include "core/text_match.hpp"
#include "syntax/unicode.hpp"

namespace orvane::core {
namespace {

// Reads the text of secret-value tags into records, turns some records back into text and looks up
// restriction bits by name. The clears and restriction-guard readers first let split_head cut off
// a trailing == value, then split the head into words. The clears and satisfies readers both pass
// their remaining words to parse_bindings. Each parse gives an empty optional for text it rejects,
// and the records hold their own strings, so they do not depend on the parsed text.
constexpr std::array<secrets::RestrictionEntry, 6> kRestrictions{{
    {"Combat", 1}, {"Encounter", 2}, {"ChallengeMode", 4}, {"PvPMatch", 8}, {"Map", 16}, {"Chat", 32},
}};

// Each mask is a sum of the bits above: 15 is 1 + 2 + 4 + 8, so Combat, Encounter, ChallengeMode
// and PvPMatch, while 46 is 2 + 4 + 8 + 32, which has Chat but neither Combat nor Map. The numbers
// are written out, so a bit changed in kRestrictions must be changed here as well.
constexpr std::array<secrets::ConditionEntry, 10> kConditions{{
    {"SecretWhenInCombat", 1},
    {"SecretWhenEncounterEvent", 2},
    {"SecretInActivePvPMatch", 8},
    {"SecretOnRestrictedMaps", 16},
    {"SecretWhenUnitComparisonRestricted", 16},
    {"SecretWhenCooldownsRestricted", 15},
    {"SecretWhenAurasRestricted", 15},
    {"SecretWhenTotemSlotSecret", 15},
    {"SecretWhenUnitAuraRestricted", 15},
    {"SecretInChatMessagingLockdown", 46},
}};

// The order must match the values of SecretFailure: to_word indexes this array with the enum, and
// SecretPrecondition::parse casts an index back to it.
constexpr std::array<std::string_view, 3> kFailureWords{"ReturnNothing", "ReturnWithError", "Error"};

// Reads every word as a binding; one rejected word rejects all.
std::optional<std::vector<SecretArgBinding>> parse_bindings(std::span<const std::string_view> words) {
  std::vector<SecretArgBinding> out;
  out.reserve(words.size());
  for (std::string_view w : words) {
    auto b = SecretArgBinding::parse(w);
    if (!b) return std::nullopt;
    out.push_back(std::move(*b));
  }
  return out;
}

// Splits off the first word: returns it and the rest after its ending white-space character.
std::pair<std::string_view, std::string_view> take_word(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto d = syntax::unicode::decode_utf8(text.substr(i));
    // Bytes that do not decode count as part of the word, so only a valid white-space character
    // ends it.
    if (d.valid && syntax::unicode::is_white_space(d.code_point)) {
      return {text.substr(0, i), text.substr(i + d.length)};
    }
    i += d.length;
  }
  return {text, {}};
}

// take_word drops a single white-space character, so after a wider gap the rest still starts with
// white space, which would make the next word empty.
std::string_view skip_leading_white(std::string_view text) {
  while (std::size_t n = white_space_prefix(text)) text.remove_prefix(n);
  return text;
}

}  // namespace

std::string_view to_word(SecretArgPolicy policy) noexcept {
  switch (policy) {
    case SecretArgPolicy::NotAllowed: return "none";
    case SecretArgPolicy::AllowedWhenUntainted: return "untainted";
    case SecretArgPolicy::AllowedWhenTainted: return "tainted";
  }
  return "none";
}

std::string_view to_word(SecretGuardKind kind) noexcept {
  switch (kind) {
    case SecretGuardKind::IsSecret: return "is-secret";
    case SecretGuardKind::Accessible: return "accessible";
    case SecretGuardKind::AnySecret: return "any-secret";
  }
  return "is-secret";
}

std::string_view to_word(SecretFailure failure) noexcept {
  // The remainder keeps the index inside the array even for a value outside the enum.
  return kFailureWords[static_cast<std::size_t>(failure) % kFailureWords.size()];
}

std::optional<SecretGuardKind> parse_secret_guard_kind(std::string_view word) noexcept {
  for (auto k : {SecretGuardKind::IsSecret, SecretGuardKind::Accessible, SecretGuardKind::AnySecret}) {
    if (word == to_word(k)) return k;
  }
  return std::nullopt;
}

// The first word must be a policy in exact lower case; the others become parameter names
// unchecked. So "untainted i j" gives AllowedWhenUntainted with i and j, and "none" alone gives no
// parameters.
std::optional<SecretArgs> SecretArgs::parse(std::string_view text) {
  auto words = split_words(text);
  if (words.empty()) return std::nullopt;
  SecretArgs out;
  if (words[0] == "none") out.policy = SecretArgPolicy::NotAllowed;
  else if (words[0] == "untainted") out.policy = SecretArgPolicy::AllowedWhenUntainted;
  else if (words[0] == "tainted") out.policy = SecretArgPolicy::AllowedWhenTainted;
  else return std::nullopt;
  out.params.assign(words.begin() + 1, words.end());
  return out;
}

std::string SecretArgs::to_text() const {
  std::string out(to_word(policy));
  for (const auto& p : params) {
    out += ' ';
    out += p;
  }
  return out;
}

// A word without "=" names the same parameter on both sides: "unit" binds unit to unit, while
// "unit=a,b" binds unit to a and b.
std::optional<SecretArgBinding> SecretArgBinding::parse(std::string_view word) {
  std::size_t eq = word.find('=');
  std::string_view guard = eq == std::string_view::npos ? word : word.substr(0, eq);
  std::string_view list = eq == std::string_view::npos ? word : word.substr(eq + 1);
  SecretArgBinding out;
  out.guard_param = std::string(guard);
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is closed like those before a comma. Empty
  // pieces are skipped, so "u=a,,b" gives a and b.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ',') {
      if (i > start) out.callee_params.emplace_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  // Rejects "=a", which has no guard parameter, and "u=", which has no callee parameter. This
  // keeps callee_params non-empty.
  if (out.guard_param.empty() || out.callee_params.empty()) return std::nullopt;
  return out;
}

// For "A,B unit == x" the value x is split off first, then the first word gives predicates A and
// B, and unit becomes a binding.
std::optional<SecretClears> SecretClears::parse(std::string_view text) {
  auto split = secrets::split_head(text);
  const auto* head = std::get_if<secrets::HeadSplit>(&split);
  if (!head) return std::nullopt;
  auto words = split_words(head->head);
  if (words.empty()) return std::nullopt;
  SecretClears out;
  if (head->value) out.equals = std::string(*head->value);
  // Only a first word that is exactly "*" clears everything; inside a comma list it would be kept
  // as a predicate name.
  if (words[0] == "*") {
    out.all = true;
  } else {
    std::string_view first = words[0];
    std::size_t start = 0;
    for (std::size_t i = 0; i <= first.size(); ++i) {
      if (i == first.size() || first[i] == ',') {
        std::string_view piece = trim_white_space(first.substr(start, i - start));
        if (!piece.empty()) out.predicates.emplace_back(piece);
        start = i + 1;
      }
    }
    if (out.predicates.empty()) return std::nullopt;
  }
  auto bindings = parse_bindings(std::span(words).subspan(1));
  if (!bindings) return std::nullopt;
  out.bindings = std::move(*bindings);
  // "* unit" is rejected, but "* == x" passes, because a value is allowed beside the star.
  if (out.all && !out.bindings.empty()) return std::nullopt;
  return out;
}

std::optional<SecretRestrictionGuard> SecretRestrictionGuard::parse(std::string_view text) {
  auto split = secrets::split_head(text);
  const auto* head = std::get_if<secrets::HeadSplit>(&split);
  if (!head) return std::nullopt;
  auto words = split_words(head->head);
  // The count is taken after the value is cut off, so "Combat == x" has one word here and "Combat
  // Map" is rejected.
  if (words.size() != 1) return std::nullopt;
  SecretRestrictionGuard out;
  out.restriction = std::string(words[0]);
  if (head->value) out.equals = std::string(*head->value);
  return out;
}

std::optional<SecretSatisfies> SecretSatisfies::parse(std::string_view text) {
  auto words = split_words(text);
  if (words.empty()) return std::nullopt;
  auto bindings = parse_bindings(std::span(words).subspan(1));
  if (!bindings) return std::nullopt;
  SecretSatisfies out;
  out.precondition = std::string(words[0]);
  out.bindings = std::move(*bindings);
  return out;
}

// "Name Error Some text" gives the failure mode Error and the doc "Some text". With "Name Some
// text" the second word is no mode, so it stays in the doc and failure is left empty.
std::optional<SecretPrecondition> SecretPrecondition::parse(std::string_view text) {
  text = trim_white_space(text);
  if (text.empty()) return std::nullopt;
  auto [name, rest_raw] = take_word(text);
  std::string_view rest = skip_leading_white(rest_raw);
  auto [second, after_second] = take_word(rest);
  SecretPrecondition out;
  out.name = std::string(name);
  // The doc starts as everything after the name and is narrowed only when a mode word is found.
  std::string_view doc = rest;
  for (std::size_t i = 0; i < kFailureWords.size(); ++i) {
    if (second == kFailureWords[i]) {
      out.failure = static_cast<SecretFailure>(i);
      doc = trim_white_space(after_second);
      break;
    }
    // A mode word in the wrong case, such as "error", rejects the whole tag instead of quietly
    // becoming the start of the doc.
    if (ascii_iequals(second, kFailureWords[i])) return std::nullopt;
  }
  if (!doc.empty()) out.doc = std::string(doc);
  return out;
}

std::string SecretPrecondition::contract_line() const {
  // Without a failure mode the line reads "- Precondition: `Name`" and has no " fails" after the
  // name.
  std::string_view prefix = "Precondition:";
  std::string_view suffix;
  if (failure) {
    suffix = " fails";
    switch (*failure) {
      case SecretFailure::ReturnNothing: prefix = "Returns nothing when"; break;
      case SecretFailure::ReturnWithError: prefix = "Returns nothing and reports an error when"; break;
      case SecretFailure::Error: prefix = "Errors when"; break;
    }
  }
  std::string out = "- ";
  out += prefix;
  out += " `";
  out += name;
  out += '`';
  out += suffix;
  if (doc) {
    out += " \xE2\x80\x94 ";
    out += *doc;
  }
  return out;
}

namespace secrets {

// Cuts at the first "==". Without one the whole text is the head and there is no value, which is
// valid; an empty value or one with white space inside is not. The head is not trimmed, as the
// callers split it into words.
SplitHeadResult split_head(std::string_view text) {
  std::size_t pos = text.find("==");
  if (pos == std::string_view::npos) return HeadSplit{text, std::nullopt};
  std::string_view value = trim_white_space(text.substr(pos + 2));
  if (value.empty() || contains_white_space(value)) return InvalidHead{};
  return HeadSplit{text.substr(0, pos), value};
}

std::span<const RestrictionEntry> restriction_table() noexcept { return kRestrictions; }
std::span<const ConditionEntry> condition_table() noexcept { return kConditions; }

std::optional<RestrictionBits> condition_bits(std::string_view name) noexcept {
  for (const auto& row : kConditions) {
    if (row.name == name) return row.bits;
  }
  return std::nullopt;
}

std::optional<RestrictionBits> restriction_bit(std::string_view name) noexcept {
  for (const auto& row : kRestrictions) {
    if (row.name == name) return row.bit;
  }
  return std::nullopt;
}

namespace {
template <typename Seg>
std::optional<RestrictionBits> path_bit(std::span<const Seg> segments) noexcept {
  // The path must have exactly three segments: Enum, AddOnRestrictionType, Combat gives 1, and a
  // longer path gives nothing even when it starts the same way.
  if (segments.size() != 3) return std::nullopt;
  if (std::string_view(segments[0]) != "Enum" || std::string_view(segments[1]) != "AddOnRestrictionType") {
    return std::nullopt;
  }
  return restriction_bit(segments[2]);
}
}  // namespace

std::optional<RestrictionBits> addon_restriction_path_bit(std::span<const std::string> segments) noexcept {
  return path_bit(segments);
}
std::optional<RestrictionBits> addon_restriction_path_bit(std::span<const std::string_view> segments) noexcept {
  return path_bit(segments);
}

}  // namespace secrets
}  // namespace orvane::core
