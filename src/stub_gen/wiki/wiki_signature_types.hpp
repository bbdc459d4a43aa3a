// The argument and return types that one wiki API page's definition lists give.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvane::stub_gen {

struct WikiTypeEntry {
  std::string lua_type;
  bool optional = false;  // the page's type text held a "?"

  bool operator==(const WikiTypeEntry&) const = default;
};

using WikiTypeEntries = std::map<std::string, WikiTypeEntry, std::less<>>;

struct WikiSignatureTypes {
  WikiTypeEntries params;
  WikiTypeEntries returns;
};

// Items of the Arguments and Returns parts by name; the last item of a name wins,
// items outside those parts are dropped.
WikiSignatureTypes parse_wiki_signature_types(std::string_view page_text);

}  // namespace orvane::stub_gen
