// Percent encoding of query values and form fields.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::stub_gen {

// Ordered (key, value) pairs of a form body.
using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Keeps A-Z, a-z, 0-9 and "-._~"; every other byte becomes "%XX" (upper-case hex),
// so a space is "%20", never "+".
std::string percent_encode_query(std::string_view text);

// "key=value" pairs, both encoded, joined by "&" in order.
std::string encode_form_body(const FormPairs& pairs);

}  // namespace orvane::stub_gen
