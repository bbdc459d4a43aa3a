// The stand-in wiki's hand-made pages.
#include "stub_source_stand_ins/wiki_export_pages.hpp"

#include "stub_source_stand_ins/http_source_routes.hpp"

namespace orvane::stand_ins {

namespace {

// Builds a fixed list of wiki pages whose names come from the seeded title listing, so the pages
// and the listing agree on names. The first four characters of a listed title are cut off and "API
// " or "API:" is put in front of the rest. Function pages share one text template with the name
// filled in; redirect pages carry their target twice, in the wikitext and in the third member, and
// the two must match.
std::string stand_in_function_wikitext(const std::string& name) {
  return "{{wowapi|t=a}}\nReturns a value of " + name + ".\n value = " + name +
         "(unitToken)\n\n==Arguments==\n;unitToken : string - the unit, e.g. \"player\".\n\n"
         "==Returns==\n;value : number - the value & its <b>bonus</b>.\n";
}

}  // namespace

std::vector<StandInWikiPage> stand_in_wiki_pages() {
  // The fixed indexes below reach 61, so the listing must hold at least 62 titles.
  const std::vector<std::string> listed = generated_wiki_titles(STAND_IN_WIKI_LISTING_SEED, 1200);
  std::vector<StandInWikiPage> pages;
  // Takes indexes 0, 40, 80 and so on; 20, 60 and 61 used below are not multiples of 40, so those
  // entries get no text page here.
  for (std::size_t i = 0; i < listed.size(); i += 40) {
    const std::string name = listed[i].substr(4);
    pages.push_back({"API " + name, stand_in_function_wikitext(name), std::nullopt});
  }
  // A redirect to a page with text, under the "API:" form of a listed name.
  pages.push_back({"API:" + listed[20].substr(4), "#REDIRECT [[API " + listed[0].substr(4) + "]]",
                   "API " + listed[0].substr(4)});
  // Two pages that only point at each other.
  const std::string first = "API " + listed[60].substr(4);
  const std::string second = "API " + listed[61].substr(4);
  pages.push_back({first, "#REDIRECT [[" + second + "]]", second});
  pages.push_back({second, "#REDIRECT [[" + first + "]]", first});
  pages.push_back({"API GetTime", stand_in_function_wikitext("GetTime"), std::nullopt});
  pages.push_back({"Structure ExampleInfo",
                   "{{apistruct}}\n{| class=\"sortable darktable zebra\"\n! Field !! Type !! Description\n|-\n"
                   "| itemID || number || The item.\n|-\n| name || string || Its name.\n|}\n",
                   std::nullopt});
  pages.push_back({"Structure OtherExampleInfo", "#REDIRECT [[Structure ExampleInfo]]", "Structure ExampleInfo"});
  return pages;
}

}  // namespace orvane::stand_ins
