// The fixed table of diagnostic codes, their default severities, aliases and
// the foreign codes that configuration and directives may name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnostic_codes/diagnostic.hpp"

namespace orvane::engine::diagnostic_codes {

struct DiagnosticCode {
  std::string_view code;
  std::uint32_t severity;
};

namespace codes {
#define ORVANE_DIAGNOSTIC_CODE(ident, text, sev) \
  inline constexpr DiagnosticCode ident{text, sev};
#include "engine/diagnostic_codes/code_list.inc"
#undef ORVANE_DIAGNOSTIC_CODE
}  // namespace codes

inline constexpr std::array DIAGNOSTIC_CODES = {
#define ORVANE_DIAGNOSTIC_CODE(ident, text, sev) codes::ident,
#include "engine/diagnostic_codes/code_list.inc"
#undef ORVANE_DIAGNOSTIC_CODE
};
static_assert(DIAGNOSTIC_CODES.size() == 82);

inline constexpr std::string_view SYNTAX_ERROR_CODE = "syntax";

struct DiagnosticCodeAlias {
  std::string_view alias;
  std::span<const std::string_view> codes;
};

namespace detail {
inline constexpr std::array<std::string_view, 2> INVISIBLE_CODES = {"access-private",
                                                                    "access-protected"};
inline constexpr std::array<std::string_view, 1> PARAM_TYPE_MISMATCH_CODES = {"type-mismatch"};
inline constexpr std::array<std::string_view, 1> RETURN_TYPE_MISMATCH_CODES = {"return-mismatch"};
}  // namespace detail

inline constexpr std::array<DiagnosticCodeAlias, 3> DIAGNOSTIC_CODE_ALIASES = {{
    {"invisible", detail::INVISIBLE_CODES},
    {"param-type-mismatch", detail::PARAM_TYPE_MISMATCH_CODES},
    {"return-type-mismatch", detail::RETURN_TYPE_MISMATCH_CODES},
}};

inline constexpr std::array<std::string_view, 22> FOREIGN_DIAGNOSTIC_CODES = {
    "ambiguity-1",      "await-in-sync",      "cast-local-type",          "cast-type-mismatch",
    "close-non-object", "codestyle-check",    "different-requires",       "global-element",
    "global-in-nil-env", "lowercase-global",  "missing-global-doc",       "missing-local-export-doc",
    "name-style-check", "newfield-call",      "newline-call",             "no-unknown",
    "not-yieldable",    "spell-check",        "undefined-env-child",      "unknown-operator",
    "unnecessary-assert", "unused-label",
};

// Every name accepted by configuration and directives: the 82 codes in table
// order, "syntax", the alias names, then the foreign codes (108 names).
std::vector<std::string_view> known_diagnostic_codes();

// Descriptor of a code by its text; nullptr for aliases, "syntax", foreign
// and unknown names.
const DiagnosticCode* find_diagnostic_code(std::string_view code);

// Codes an alias stands for; empty when `name` is no alias.
std::span<const std::string_view> diagnostic_code_alias(std::string_view name);

// True when `name` is in known_diagnostic_codes().
bool is_known_diagnostic_code(std::string_view name);

void push_diagnostic(const DiagnosticCode& code, std::vector<Diagnostic>& out,
                     std::string message, std::uint64_t start, std::uint64_t end);

void push_diagnostic_with_related(const DiagnosticCode& code, std::vector<Diagnostic>& out,
                                  std::string message, std::uint64_t start, std::uint64_t end,
                                  std::vector<RelatedInfo> related);

}  // namespace orvane::engine::diagnostic_codes
