// The UI XML reader: events of well-formed and malformed texts, attributes and text unescaping.
#include "engine/xml_scan/xml_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::engine::xml_scan {
namespace {

// Events as short words: "<a", "<a/>", "</a", "t:text", "c:cdata", "!" for a parse error.
std::vector<std::string> reader_events(std::string_view text) {
  std::vector<std::string> out;
  XmlReader reader(text);
  // The bound turns a reader that stops advancing into a test failure instead of a hang; the texts
  // here need only a few events.
  for (int guard = 0; guard < 10000; ++guard) {
    const XmlEvent e = reader.next();
    switch (e.kind) {
      case XmlEventKind::StartTag: out.push_back("<" + std::string(e.name)); break;
      case XmlEventKind::EmptyTag: out.push_back("<" + std::string(e.name) + "/>"); break;
      case XmlEventKind::EndTag: out.push_back("</" + std::string(e.name)); break;
      case XmlEventKind::Text: out.push_back("t:" + std::string(e.text)); break;
      case XmlEventKind::CData: out.push_back("c:" + std::string(e.text)); break;
      // Nothing is read after an error, so it is the last entry of its list.
      case XmlEventKind::Error: out.push_back("!"); return out;
      case XmlEventKind::End: return out;
    }
  }
  ADD_FAILURE() << "no end";
  return out;
}

using Events = std::vector<std::string>;

// Reported names lose their prefix, yet end tags are matched on the full name: a:x closed by b:x
// is an error though both read x. A '>' inside quotes ends neither a tag nor a DOCTYPE, and
// declarations, comments and a byte order mark yield no event.
TEST(XmlReader, EventsAndStops) {
  struct Case {
    std::string text;
    Events events;
  };
  const Case cases[] = {
      {"<a x='1'>hi<b/></a>", {"<a", "t:hi", "<b/>", "</a"}},
      {"<ui:Frame></ui:Frame>", {"<Frame", "</Frame"}},
      {"<a><![CDATA[<b>&x;]]></a>", {"<a", "c:<b>&x;", "</a"}},
      {"<?xml version='1.0'?><!-- c --><a/>", {"<a/>"}},
      {"\xEF\xBB\xBF<a/>", {"<a/>"}},
      {"<!DOCTYPE a [<!ENTITY e 'x>y'> <!ELEMENT a ANY>]><a>&e;</a>", {"<a", "t:&e;", "</a"}},
      {"<a b='>'/>", {"<a/>"}},
      // Open elements at the end are no error.
      {"<a><b>", {"<a", "<b"}},
      {"  text  ", {"t:  text  "}},
      // The stops: mismatched and stray end tags, a bare '<', unterminated markup.
      {"<a></b>", {"<a", "!"}},
      {"<a:x></b:x>", {"<x", "!"}},
      {"</a>", {"!"}},
      {"<a/></a>", {"<a/>", "!"}},
      {"<a>< b/>", {"<a", "!"}},
      {"<a><", {"<a", "!"}},
      {"<a x='1", {"!"}},
      {"<a><!-- no end", {"<a", "!"}},
      {"<a><![CDATA[ no end", {"<a", "!"}},
      {"<?pi", {"!"}},
      {"<!DOCTYPE a [", {"!"}},
      {"<a></a", {"<a", "!"}},
      {"<a></a x>", {"<a", "!"}},
  };
  for (const auto& c : cases) EXPECT_EQ(reader_events(c.text), c.events) << c.text;
}

TEST(XmlReader, PositionsAreJustPastTheTag) {
  XmlReader reader("<a>xy<b/></a>");
  // Offsets count bytes from the start: the tag a ends at 3, the text xy at 5, the empty b at 9
  // and the end tag at 13, the length of the input.
  EXPECT_EQ(reader.next().position, 3u);
  EXPECT_EQ(reader.next().position, 5u);
  EXPECT_EQ(reader.next().position, 9u);
  EXPECT_EQ(reader.next().position, 13u);
  EXPECT_EQ(reader.next().kind, XmlEventKind::End);
  // Asking again after the end must keep answering End.
  EXPECT_EQ(reader.next().kind, XmlEventKind::End);
}

TEST(XmlReader, InvalidUtf8NamesAreReplaced) {
  XmlReader reader("<a\xFF/>");
  const XmlEvent e = reader.next();
  EXPECT_EQ(e.kind, XmlEventKind::EmptyTag);
  // The one bad byte becomes the three bytes of U+FFFD, so a reported name can be longer than the
  // one in the input.
  EXPECT_EQ(e.name, "a\xEF\xBF\xBD");
}

// Values come back with references unresolved and names with their prefix. A bare name, an
// unquoted value, a '<' in the value or invalid UTF-8 loses only that attribute and the scan goes
// on; an unclosed quote yields nothing.
TEST(XmlReader, AttributesAreRawAndMalformedOnesPassedOver) {
  struct Case {
    std::string attributes;
    std::vector<std::pair<std::string, std::string>> found;
  };
  const Case cases[] = {
      {R"( a="1" b='two' )", {{"a", "1"}, {"b", "two"}}},
      {R"( a = "&amp;" )", {{"a", "&amp;"}}},
      {R"( ns:a="1" a="2")", {{"ns:a", "1"}, {"a", "2"}}},
      {R"( bare a=unquoted b="ok")", {{"b", "ok"}}},
      {" bad=\"\xFF\" good=\"y\"", {{"good", "y"}}},
      {R"( a="<" b="c")", {{"b", "c"}}},
      {R"( a="open)", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> found;
    XmlAttributeCursor cursor(c.attributes);
    while (auto a = cursor.next()) found.emplace_back(a->name, a->value);
    EXPECT_EQ(found, c.found) << c.attributes;
  }
}

// One bad reference voids the whole text, not just its own spot. That covers names outside XML's
// five predefined ones, a lone ampersand, zero, surrogates such as D800, and numbers past 10FFFF,
// including one too large for 32 bits.
TEST(XmlReader, TextUnescaping) {
  struct Case {
    std::string raw;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"a &lt;&gt;&amp;&quot;&apos; b", "a <>&\"' b"},
      {"&#65;&#x42;&#x1F600;", "AB\xF0\x9F\x98\x80"},
      {"&nbsp;", std::nullopt},
      {"&#xD800;", std::nullopt},
      {"&#0;", std::nullopt},
      {"&#x110000;", std::nullopt},
      {"&#99999999999;", std::nullopt},
      {"a & b", std::nullopt},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(unescape_xml_text(c.raw), c.text) << c.raw;
}

// A million unclosed elements would exhaust the call stack if each level cost a nested call. Open
// elements at the end are no error, so the loop finishes on End.
TEST(XmlReader, DeepAndHugeInputsEndWithoutRecursion) {
  std::string deep;
  deep.reserve(4'000'000);
  for (int i = 0; i < 1'000'000; ++i) deep += "<a>";
  std::size_t starts = 0;
  XmlReader reader(deep);
  for (XmlEvent e = reader.next(); e.kind != XmlEventKind::End; e = reader.next()) {
    // Has to be fatal: the loop stops only on End, so going on after an unexpected event could run
    // without limit.
    ASSERT_EQ(e.kind, XmlEventKind::StartTag);
    ++starts;
  }
  EXPECT_EQ(starts, 1'000'000u);
}

}  // namespace
}  // namespace orvane::engine::xml_scan
