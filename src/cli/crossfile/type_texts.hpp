// Type texts brought to one form before files are compared, and the small parsers of function
// types that the comparison uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli::crossfile {

// One parameter of a function type text; `name` points into the parsed text.
struct FunParam {
  std::string_view name;
  std::optional<std::string> type;  // absent: no colon
  friend bool operator==(const FunParam&, const FunParam&) = default;
};

struct FunSignature {
  std::vector<FunParam> params;
  std::string_view rest;  // exactly what follows the list's ")"
  friend bool operator==(const FunSignature&, const FunSignature&) = default;
};

struct SplitParams {
  std::vector<std::string_view> params;  // trimmed
  std::string_view rest;
};

// Last character is a letter or digit (Unicode), one of _ ] ) } > " or the ellipsis.
bool ends_with_type_char(std::string_view text);

// On the text after "fun(": the top-level parameters and what follows the closing ")";
// none when the list never closes.
std::optional<SplitParams> split_fun_params(std::string_view after_open);

// Every parameter list of every "fun(" rewritten: parameters joined by ", ", a trailing
// ": any" cut from each. Lists nested deeper than the annotation parser goes stay as written.
std::string normalize_fun_params(std::string_view text);

// The normalised form of one parameter list; `depth` is the nesting of the list.
std::vector<std::string> normalize_param_list(const std::vector<std::string_view>& params, std::uint32_t depth);

// The form every gathered type text is compared in.
std::string normalize_type_text(std::string_view text);

// Parameters holding a ":" in a closed "fun(" text; 0 for every other text.
std::size_t count_typed_params(std::string_view text);

std::optional<FunSignature> fun_signature_of(std::string_view text);

// Union members without "nil" and without one trailing "?" each.
std::string union_base(std::string_view text);

// "any", "nil" or "<none>", exactly.
bool is_untyped_type(std::string_view text);

}  // namespace orvane::cli::crossfile
