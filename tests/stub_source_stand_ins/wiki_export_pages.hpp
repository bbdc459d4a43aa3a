// The pages the stand-in wiki export knows: hand-made function and structure pages,
// redirects between them, for some of the names the stand-in listing yields.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::stand_ins {

struct StandInWikiPage {
  // As the wiki writes it ("API GetTime", "API:C_Map.GetInfo", "Structure ExampleInfo").
  std::string title;
  // Plain wikitext; the export escapes it.
  std::string wikitext;
  // The title a redirect page points at.
  std::optional<std::string> redirect_to;
};

// Pages for some of the listed function names (every fortieth), a redirect to one of
// them, two pages redirecting to each other, "API GetTime" and the structure pages.
std::vector<StandInWikiPage> stand_in_wiki_pages();

}  // namespace orvane::stand_ins
