// The Unicode Uppercase and Lowercase properties, from the same tables as unicode.hpp.
#pragma once

namespace orvane::syntax::unicode {

bool is_uppercase(char32_t c);
bool is_lowercase(char32_t c);

}  // namespace orvane::syntax::unicode
