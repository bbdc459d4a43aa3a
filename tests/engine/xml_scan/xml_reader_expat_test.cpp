// The UI XML reader against expat on well-formed texts: the same elements, attributes and text.
#include <expat.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/xml_scan/xml_reader.hpp"

namespace orvane::engine::xml_scan {
namespace {

// "<name a=v ..." per start tag (empty tags too), "</name" per end, "t:..." per run of text.
struct OracleWalk {
  std::vector<std::string> out;
  // Collects character data until the next tag. Parsers may cut one run into several pieces, so
  // only the joined text is comparable: two, CDATA three and &#65; become the single entry
  // t:twothreeA.
  std::string text;
  void flush() {
    // An empty run adds no entry, so adjacent tags give adjacent events on both sides.
    if (!text.empty()) out.push_back("t:" + text);
    text.clear();
  }
};

std::string strip_prefix(std::string_view name) {
  // This expat parser does no namespace processing and reports ui:Include whole, while the reader
  // reports Include. Attribute names keep their prefix on both sides.
  const auto colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

std::vector<std::string> expat_events(const std::string& text) {
  OracleWalk walk;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  // The handlers are lambdas without captures, as expat takes plain function pointers; the walk
  // reaches them through the user data and must outlive the parse.
  XML_SetUserData(parser, &walk);
  XML_SetElementHandler(
      parser,
      [](void* user, const XML_Char* name, const XML_Char** attrs) {
        auto* w = static_cast<OracleWalk*>(user);
        w->flush();
        std::string e = "<" + strip_prefix(name);
        // expat passes names and values alternately in one array closed by a null pointer, hence
        // the step of two.
        for (const XML_Char** a = attrs; a[0] != nullptr; a += 2) e += std::string(" ") + a[0] + "=" + a[1];
        w->out.push_back(e);
      },
      [](void* user, const XML_Char* name) {
        auto* w = static_cast<OracleWalk*>(user);
        w->flush();
        w->out.push_back("</" + strip_prefix(name));
      });
  XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char* s, int n) {
    static_cast<OracleWalk*>(user)->text.append(s, static_cast<std::size_t>(n));
  });
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  // A fatal ASSERT needs a function returning void, so a rejected text is recorded here and the
  // events gathered so far are still returned.
  EXPECT_TRUE(ok) << text;
  walk.flush();
  return walk.out;
}

std::vector<std::string> our_events(const std::string& text) {
  OracleWalk walk;
  XmlReader reader(text);
  // expat reports no text outside the root element.
  std::size_t depth = 0;
  for (XmlEvent e = reader.next(); e.kind != XmlEventKind::End; e = reader.next()) {
    if (e.kind == XmlEventKind::Error) {
      ADD_FAILURE() << e.text << " at " << e.position;
      break;
    }
    if (e.kind == XmlEventKind::Text) {
      // Skips text such as the newline after the XML declaration or after the closing Ui tag.
      if (depth == 0) continue;
      // expat delivers text with references resolved, so the raw text is unescaped before
      // comparing. A failed unescape leaves a question mark, which shows up as a mismatch.
      walk.text += unescape_xml_text(e.text).value_or("?");
      continue;
    }
    if (e.kind == XmlEventKind::CData) {
      // CDATA is literal and must not be unescaped, but joins the same run as the text around it.
      walk.text += e.text;
      continue;
    }
    walk.flush();
    if (e.kind == XmlEventKind::EndTag) {
      // Cannot wrap below zero: the reader answers a stray end tag with an error, which leaves the
      // loop above.
      --depth;
      walk.out.push_back("</" + std::string(e.name));
      continue;
    }
    std::string s = "<" + std::string(e.name);
    XmlAttributeCursor cursor(e.attributes);
    while (auto a = cursor.next()) s += " " + std::string(a->name) + "=" + std::string(a->value);
    walk.out.push_back(s);
    if (e.kind == XmlEventKind::StartTag) ++depth;
    // expat calls both handlers for an empty element, so the matching end is added here; depth
    // stays as it was.
    if (e.kind == XmlEventKind::EmptyTag) walk.out.push_back("</" + std::string(e.name));
  }
  walk.flush();
  return walk.out;
}

// A UI-like document of a seed: nested frames, attributes without references, text with them.
std::string generated_ui(std::uint32_t seed) {
  // A linear congruential step that wraps at 32 bits, so a seed gives the same document on every
  // run. The shift drops the low bits, which repeat with short periods.
  auto rand = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  static const char* kNames[] = {"Frame", "Button", "Layers", "Layer", "Texture", "KeyValue", "Scripts", "OnLoad"};
  std::string out = "<?xml version=\"1.0\"?>\n<Ui xmlns=\"http://www.blizzard.com/wow/ui/\">";
  std::vector<std::string> open;
  for (int i = 0; i < 400; ++i) {
    const unsigned r = rand() % 7;
    // Draws 0 to 2 open an element and 3 or 4 close one. With twelve open, a draw of 0 to 2 falls
    // through to closing; with none open, 3 or 4 falls through to the CDATA branch.
    if (r < 3 && open.size() < 12) {
      const std::string name = kNames[rand() % 8];
      out += "<" + name + " name=\"N" + std::to_string(i) + "\" parentKey='k" + std::to_string(rand() % 5) + "'";
      if (rand() % 2) {
        out += "/>";
      } else {
        out += ">";
        open.push_back(name);
      }
    } else if (r < 5 && !open.empty()) {
      out += "</" + open.back() + ">";
      open.pop_back();
    } else if (r == 5) {
      out += "\n  self.x = a &lt; b and \"&amp;\" or &#x263A; ";
    } else {
      out += "<![CDATA[if a < b then end]]><!-- note -->";
    }
  }
  // Closes what is still open, innermost first, since expat rejects an unclosed element.
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
  return out + "</Ui>\n";
}

TEST(XmlReaderAgainstExpat, SameEventsOnWellFormedTexts) {
  const std::string fixtures[] = {
      R"(<Ui><Frame name="A" virtual="true"><KeyValues><KeyValue key="x" value="1" type="number"/></KeyValues></Frame></Ui>)",
      "<Ui>\n<Script file='a.lua'/>\n<ui:Include file=\"b.xml\"></ui:Include></Ui>",
      "<a><b>one</b>two<![CDATA[three]]>&#65;</a>",
  };
  for (const auto& f : fixtures) EXPECT_EQ(our_events(f), expat_events(f)) << f;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const std::string text = generated_ui(seed);
    const auto ours = our_events(text);
    const auto theirs = expat_events(text);
    // Only the first differing event is printed, as whole lists would be unreadable. The size
    // check covers the case where one list is a prefix of the other.
    const std::size_t n = std::min(ours.size(), theirs.size());
    std::size_t first = 0;
    while (first < n && ours[first] == theirs[first]) ++first;
    EXPECT_EQ(ours.size(), theirs.size()) << "seed " << seed;
    if (first < n) ADD_FAILURE() << "seed " << seed << " event " << first << ": " << ours[first] << " vs " << theirs[first];
  }
}

}  // namespace
}  // namespace orvane::engine::xml_scan
