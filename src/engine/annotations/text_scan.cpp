// Unicode property lookups of the annotation readers, taken from the syntax tables.
#include "engine/annotations/text_scan.hpp"

#include "syntax/unicode.hpp"

namespace orvane::engine::annotations::text {

bool is_alphabetic(char32_t c) noexcept { return syntax::unicode::is_alphabetic(c); }
bool is_numeric(char32_t c) noexcept { return syntax::unicode::is_numeric(c); }

}  // namespace orvane::engine::annotations::text
