// The UI XML generator: one template, then frames that inherit it, until the size is reached.
#include "support/ui_xml_text.hpp"

namespace orvane::bench {
namespace {

// Builds the XML text from a seeded generator, so the same size and seed give the same text. Each
// pass of the loop appends one whole frame and draws, in a fixed order, its kind, mixin, number of
// children and their types. Adding or moving a draw changes everything generated after it.
struct UiXmlRng {
  std::uint64_t state;
  std::uint32_t next(std::uint32_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 31 bits, because the low bits of such a generator repeat quickly. `bound` must
    // not be 0.
    return static_cast<std::uint32_t>(state >> 33) % bound;
  }
};

}  // namespace

std::string generated_ui_xml(std::size_t bytes, std::uint64_t seed) {
  UiXmlRng rng{seed};
  std::string s = "<Ui xmlns=\"http://www.blizzard.com/wow/ui/\">\n";
  static const char* const kChildren[] = {"Button", "FontString", "Texture", "StatusBar", "EditBox", "CheckButton"};
  // The size is checked between frames, so the text can pass `bytes`; even 0 gives one frame.
  for (std::size_t i = 0; s.size() < bytes || i == 0; ++i) {
    const std::string n = std::to_string(i);
    const bool template_frame = rng.next(4) == 0;
    s += "  <Frame name=\"Gen" + n + (template_frame ? "Template\" virtual=\"true\"" : "Frame\" inherits=\"GenRowTemplate\"") +
         " mixin=\"GenMixin" + std::to_string(rng.next(20)) + "\" parent=\"UIParent\">\n"
         "    <Size x=\"200\" y=\"20\"/>\n"
         "    <KeyValues>\n"
         "      <KeyValue key=\"index\" value=\"" + n + "\" type=\"number\"/>\n"
         "      <KeyValue key=\"owner\" value=\"GenAddon.Core\" type=\"global\"/>\n"
         "    </KeyValues>\n"
         "    <Layers><Layer level=\"ARTWORK\">\n"
         "      <FontString name=\"$parentLabel\" parentKey=\"Label\" inherits=\"GameFontNormal\"/>\n"
         "      <Texture parentArray=\"Stripes\"><Anchors><Anchor point=\"LEFT\"/></Anchors></Texture>\n"
         "    </Layer></Layers>\n"
         "    <Frames>\n";
    const std::uint32_t children = 1 + rng.next(4);
    for (std::uint32_t c = 0; c < children; ++c) {
      // The bound 6 must match the number of entries in kChildren.
      s += std::string("      <") + kChildren[rng.next(6)] + " parentKey=\"Child" + std::to_string(c) +
           "\" inherits=\"UIPanelButtonTemplate\"/>\n";
    }
    s += "    </Frames>\n"
         "    <Scripts>\n"
         "      <OnLoad>\n"
         "        Mixin(self, GenSharedMixin)\n"
         "        self.count = 0; self.rows = {}\n"
         "        GenAddon_Register(self)\n"
         "      </OnLoad>\n"
         "      <OnClick function=\"GenAddon_OnClick\"/>\n"
         "    </Scripts>\n"
         "  </Frame>\n";
  }
  return s + "</Ui>\n";
}

}  // namespace orvane::bench
