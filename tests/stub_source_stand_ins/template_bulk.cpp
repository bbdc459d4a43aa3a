// Seeded bulk of UI XML templates: enough distinct virtual templates over two branches for the
// regeneration's minimum, with the shapes the template classes read.
#include "stub_source_stand_ins/template_bulk.hpp"

#include <fstream>
#include <string>

#include "support/splitmix_rng.hpp"

namespace orvane::stand_ins {

namespace fs = std::filesystem;

namespace {

// Generates XML files of virtual templates from a seeded random stream. write_template_bulk()
// splits the templates over the files and runs one index through all of them; that index gives
// each template its name and mixin, while the random stream picks widget, children and optional
// sections. The order of the random draws is part of the result, so adding or moving one changes
// the templates after it.
constexpr std::string_view BULK_WIDGETS[] = {"Frame", "Button", "StatusBar", "ScrollFrame", "CheckButton"};
constexpr std::string_view BULK_CHILDREN[] = {"Texture", "FontString", "Button", "Frame"};

// Index 7 on "live" gives StandInLiveTemplate7 and index 10 gives StandInSharedTemplate10 on each
// branch. Any branch other than "live" is named Classic.
std::string bulk_template_name(std::string_view branch, std::size_t index) {
  // Every tenth name is the same in each branch, so the merge across branches is exercised.
  if (index % 10 == 0) return "StandInSharedTemplate" + std::to_string(index);
  std::string name = "StandIn";
  name += branch == "live" ? "Live" : "Classic";
  name += "Template" + std::to_string(index);
  return name;
}

std::string bulk_template_xml(test::Rng& rng, const std::string& name, std::size_t index) {
  std::string xml = "  <" + std::string(rng.pick(BULK_WIDGETS)) + " name=\"" + name + "\" virtual=\"true\"";
  // The remainder limits the mixins to 37 names, so many templates share one.
  if (rng.percent(40)) xml += " mixin=\"StandInMixin" + std::to_string(index % 37) + "\"";
  if (rng.percent(30)) xml += " inherits=\"BackdropTemplate\"";
  xml += ">\n";
  const int children = rng.between(0, 3);
  if (children > 0) {
    xml += "    <Frames>\n";
    for (int c = 0; c < children; ++c) {
      xml += "      <" + std::string(rng.pick(BULK_CHILDREN)) + " parentKey=\"Part" + std::to_string(c) + "\"/>\n";
    }
    xml += "    </Frames>\n";
  }
  if (rng.percent(50)) {
    xml += "    <KeyValues>\n      <KeyValue key=\"bulkValue\" value=\"" + std::to_string(rng.below(100)) +
           "\" type=\"number\"/>\n    </KeyValues>\n";
  }
  if (rng.percent(20)) xml += "    <Scripts>\n      <OnLoad>self.loadedIndex = 1</OnLoad>\n    </Scripts>\n";
  // The text starts with two spaces and "<", so the tag name begins at position 3 and ends at the
  // next space. For a Button the space is at 9, and the six characters between give the closing
  // tag.
  const std::size_t close = xml.find(' ', 3);
  xml += "  </" + xml.substr(3, close - 3) + ">\n";
  return xml;
}

}  // namespace

void write_template_bulk(const fs::path& tree, std::string_view branch, std::size_t templates, std::size_t files) {
  // Also guards the division and remainder by files below.
  if (files == 0) return;
  const fs::path folder = tree / "Interface" / "AddOns" / "Blizzard_StandInTemplates";
  fs::create_directories(folder);
  // The seed depends on the length of the branch name: "live" and "classic" get different streams,
  // while two names of equal length would get the same one.
  test::Rng rng(0x7E3B1A7Eu + branch.size());
  std::size_t next = 0;
  for (std::size_t f = 0; f < files; ++f) {
    // The first files take one extra template until the remainder is used up. With 1200 over 250,
    // 200 files hold 5 and 50 hold 4.
    const std::size_t count = templates / files + (f < templates % files ? 1 : 0);
    std::string xml = "<Ui xmlns=\"http://www.blizzard.com/wow/ui/\">\n";
    for (std::size_t t = 0; t < count; ++t, ++next) xml += bulk_template_xml(rng, bulk_template_name(branch, next), next);
    xml += "</Ui>\n";
    std::ofstream(folder / ("StandInTemplates" + std::to_string(f) + ".xml"), std::ios::binary) << xml;
  }
}

void add_template_bulk(const fs::path& tree, std::string_view branch) {
  // The other branches get no bulk. The two served here share 120 of their 1200 names, which
  // leaves 2280 distinct ones.
  if (branch != "live" && branch != "classic") return;
  write_template_bulk(tree, branch, 1200, 250);
}

}  // namespace orvane::stand_ins
