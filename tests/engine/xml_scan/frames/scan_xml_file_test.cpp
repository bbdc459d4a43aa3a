// The UI XML scan: small XML texts against the exact records they declare.
#include "engine/xml_scan/frames/scan_xml_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::engine::xml_scan {
namespace {

namespace ann = engine::annotations;

// A comma goes in only once the output holds text, so {"a", "b"} gives "a,b" and an empty list
// gives "". Empty leading entries leave no trace in the result.
std::string join_texts(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : ",") + s;
  return out;
}

// "N:P1,P2{f:type,...}" plus "/a=[..]" "/b=[..]" "/c=[..]" for the OnLoad lists.
std::string describe_class(const ann::ClassDeclaration& c) {
  // Parents and members print in stored order with repeats kept, so an expected text also pins
  // order and duplicates: K's repeated key shows as "s:string" twice.
  std::string out = c.name + ":" + join_texts(c.parents) + "{";
  for (std::size_t i = 0; i < c.members.size(); ++i) {
    out += (i ? "," : "") + std::string(c.members[i].name) + ":" + c.members[i].typ.get().to_text();
  }
  out += "}";
  // A list is printed only when it has entries. An expected text that ends at "}" therefore also
  // asserts that all three lists are empty. In the cases below, a carries function names, b method
  // names and c the fields assigned in the handler text.
  if (!c.name_list_a.empty()) out += "/a=" + join_texts(c.name_list_a);
  if (!c.name_list_b.empty()) out += "/b=" + join_texts(c.name_list_b);
  if (!c.name_list_c.empty()) out += "/c=" + join_texts(c.name_list_c);
  return out;
}

// A field global prints as owner, field and the path it refers to, such as "G.owner=Addon.Core";
// any other kind prints its bare name. A field whose value is not a FieldRef ends at the "=", so
// it can't pass for one that has a path.
std::string describe_global(const ann::ExternalGlobal& g) {
  if (const auto* f = g.kind.as<ann::global_kind::Field>()) {
    std::string out = std::string(g.name) + "." + std::string(f->name) + "=";
    if (const auto* ref = f->value.as<ann::value_kind::FieldRef>()) {
      for (std::size_t i = 0; i < ref->path.size(); ++i) out += (i ? "." : "") + ref->path[i];
    }
    return out;
  }
  return std::string(g.name);
}

// Plain-text form of a scan result, so that cases can be compared with string literals and a
// failure prints readable text.
struct Described {
  std::vector<std::string> classes;
  std::vector<std::string> globals;
  std::vector<std::string> mixin_classes;
  std::string names;      // mixin_names joined
  std::string templates;  // template_names joined
};

Described describe(const XmlScanResult& r) {
  Described d;
  for (const auto& c : r.classes) d.classes.push_back(describe_class(c));
  for (const auto& g : r.globals) d.globals.push_back(describe_global(g));
  for (const auto& c : r.extra_classes) d.mixin_classes.push_back(describe_class(c));
  // The braces build a vector from the container's iterator pair, in that container's own order.
  // The cases expect sorted names here, as in "LoadIt,ShowIt" where ShowIt comes first in the XML.
  d.names = join_texts({r.mixin_names.begin(), r.mixin_names.end()});
  d.templates = join_texts({r.template_names.begin(), r.template_names.end()});
  return d;
}

using Texts = std::vector<std::string>;

// The trailing fields default to empty and are compared all the same, so a case that leaves them
// out asserts that the scan yields no mixin classes, names or templates.
struct ScanCase {
  const char* what;
  const char* xml;
  Texts classes;
  Texts globals;
  Texts mixin_classes = {};
  const char* names = "";
  const char* templates = "";
};

// EXPECT rather than ASSERT lets the remaining fields and cases run after a mismatch; the case's
// description is added to the message to tell which one failed. Class and global lists are
// compared in order, not as sets.
void check_cases(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    const Described d = describe(scan_xml_file(c.xml, "ui/File.xml"));
    EXPECT_EQ(d.classes, c.classes) << c.what;
    EXPECT_EQ(d.globals, c.globals) << c.what;
    EXPECT_EQ(d.mixin_classes, c.mixin_classes) << c.what;
    EXPECT_EQ(d.names, c.names) << c.what;
    EXPECT_EQ(d.templates, c.templates) << c.what;
  }
}

// A template gets a class but no global of its own, which is why A is missing from the globals
// while B, whose virtual="1" doesn't count, is there. A global KeyValue on a concrete frame
// becomes a global field and no member; on a template it gives both, as T.db shows. An empty
// value, the type "table" or a missing key gives no record. Bad-Name loses its class and global,
// yet its mixin M is still recorded.
TEST(ScanXmlFile, FramesTemplatesAndKeyValues) {
  check_cases({
      {"a frame whose plain child holds a KeyValue",
       R"(<Ui><Frame name="A"><KeyValues><KeyValue key="x" value="1" type="number"/></KeyValues></Frame></Ui>)",
       {"A:Frame{x:number}"},
       {"A"}},
      {"virtual TRUE is a template; virtual 1 is not",
       R"(<Ui><Frame name="A" virtual="TRUE"/><Frame name="B" virtual="1"/></Ui>)",
       {"A:Frame{}", "B:Frame{}"},
       {"B"},
       {},
       "",
       "A"},
      {"KeyValue types, repeats and the unknown type",
       R"(<Frame name="K"><KeyValues>
            <KeyValue key="s" value="v"/><KeyValue key="i" value="2" type="int"/>
            <KeyValue key="b" value="true" type="boolean"/><KeyValue key="s" value="w"/>
            <KeyValue key="t" value="{}" type="table"/><KeyValue value="nokey"/>
          </KeyValues></Frame>)",
       {"K:Frame{s:string,i:number,b:boolean,s:string}"},
       {"K"}},
      {"global KeyValues: members of the frame, and fields of type any on a template",
       R"(<Ui><Frame name="G"><KeyValues><KeyValue key="owner" value="Addon.Core" type="global"/>
            <KeyValue key="none" value="" type="global"/></KeyValues></Frame>
          <Frame name="T" virtual="true"><KeyValues><KeyValue key="db" value="DB" type="global"/></KeyValues></Frame></Ui>)",
       {"G:Frame{}", "T:Frame{db:any}"},
       {"G", "G.owner=Addon.Core", "T.db=DB"},
       {},
       "",
       "T"},
      {"a KeyValue with its own end tag keeps the stack balanced",
       R"(<Frame name="P"><KeyValues><KeyValue key="a" value="1" type="number"></KeyValue></KeyValues>
            <Button parentKey="Close"/></Frame>)",
       {"P:Frame{a:number,Close:Button}"},
       {"P"}},
      {"a name that is no identifier gives no class or global",
       R"(<Frame name="Bad-Name" mixin="M"/>)",
       {},
       {},
       {"M:Frame{}"},
       "M"},
  });
}

// A child's type is its element intersected with its templates and mixins, each once:
// inherits="T1" with mixin="T1 M" gives Button & T1 & M. For the two "rows" siblings, id stays
// number from the first although the second makes it a string, and label is added from the second.
// MainOk is expected ahead of Main because a child closes before its parent.
TEST(ScanXmlFile, KeyedAndArrayChildren) {
  check_cases({
      {"an empty keyed child with two templates; a dotted key gives nothing",
       R"(<Frame name="W"><Frames><Button parentKey="Close" inherits="T1, T2"/>
            <Button parentKey="a.b"/></Frames></Frame>)",
       {"W:Frame{Close:Button & T1 & T2}"},
       {"W"}},
      {"the keyed child's mixins join its type once",
       R"(<Frame name="W"><Button parentKey="Ok" inherits="T1" mixin="T1 M"/></Frame>)",
       {"W:Frame{Ok:Button & T1 & M}"},
       {"W"},
       {"T1:Button{}", "M:Button{}"},
       "M,T1"},
      {"an unnamed keyed child's fields become a table literal on the parent's field",
       R"(<Frame name="W"><Frame parentKey="Inner"><KeyValues><KeyValue key="n" value="1" type="number"/>
            <KeyValue key="g" value="X" type="global"/></KeyValues></Frame></Frame>)",
       {"W:Frame{Inner:Frame & {n: number, g: any}}"},
       {"W"}},
      {"unnamed array siblings share one table literal; the first declaration wins",
       R"(<Frame name="L">
            <Frame parentArray="rows"><KeyValues><KeyValue key="id" value="1" type="number"/></KeyValues></Frame>
            <Frame parentArray="rows"><KeyValues><KeyValue key="id" value="x"/>
              <KeyValue key="label" value="y"/></KeyValues></Frame>
          </Frame>)",
       {"L:Frame{rows:(Frame & {id: number, label: string})[]}"},
       {"L"}},
      {"a named keyed child is its own class and global",
       R"(<Frame name="Main"><Button name="$parentOk" parentKey="Ok"/></Frame>)",
       {"MainOk:Button{}", "Main:Frame{Ok:Button}"},
       {"MainOk", "Main"}},
  });
}

// The nearest named ancestor supplies the replacement, and the result must then be an identifier.
// Under Top, "$parent_$par" becomes "Top_$par", whose leftover $ rules it out, so no class or
// global appears. Under Main, "x$parent$Parent" has both parts replaced and gives xMainMain.
TEST(ScanXmlFile, ParentNamesAndIntrinsics) {
  check_cases({
      {"$parent under a named frame, in any case",
       R"(<Frame name="Main"><Frame name="$parentA"/><Frame name="$PARENTB"/><Frame name="x$parent$Parent"/></Frame>)",
       {"MainA:Frame{}", "MainB:Frame{}", "xMainMain:Frame{}", "Main:Frame{}"},
       {"MainA", "MainB", "xMainMain", "Main"}},
      {"$parent inside a template resolves to nothing",
       R"(<Frame name="T" virtual="true"><Frame name="$parentChild"/></Frame>)",
       {"T:Frame{}"},
       {},
       {},
       "",
       "T"},
      {"unnamed frames are passed over to the named one; a short $ stays",
       R"(<Frame name="Top"><Frame><Frame name="$parent_$par"/></Frame></Frame>)",
       {"Top:Frame{}"},
       {"Top"}},
      {"$ followed by other six characters stays; non-identifier results give nothing",
       R"(<Frame name="Top"><Frame name="$parenX$parent"/><Frame name="a$pärent"/></Frame>)",
       {"Top:Frame{}"},
       {"Top"}},
      {"an intrinsic template makes later elements of its name frames of that kind",
       R"(<Ui><Button name="T" intrinsic="true" virtual="true"/><T name="Use" inherits="X"/></Ui>)",
       {"T:Button{}", "Use:T,X{}"},
       {"Use"},
       {},
       "",
       "T"},
  });
}

// Mixin arguments are taken up to the first one that is no plain name: Mixin(self, A, B.c, D)
// yields A but not D. Each mixin class takes the frame's element as its parent and also receives
// the fields assigned through self, so MX gets count and inner just like C. A field set through
// self:GetParent() lands on the enclosing frame P instead. In the last case n keeps its declared
// type number and still shows up in list c.
TEST(ScanXmlFile, ScriptsHandlersAndMixins) {
  check_cases({
      {"Script content is ignored, tags included",
       R"(<Frame name="S"><Script file="a.lua"/><Script><Frame name="Hidden"/>Mixin(self, Q)</Script></Frame>)",
       {"S:Frame{}"},
       {"S"}},
      {"handler functions: OnLoad joins the frame, every handler joins the names",
       R"(<Frame name="H"><Scripts><OnShow function="ShowIt"/><OnLoad function="LoadIt" method="Init"/>
            <OnClick function="not-a-name"/></Scripts></Frame>)",
       {"H:Frame{}/a=LoadIt/b=Init"},
       {"H"},
       {},
       "LoadIt,ShowIt"},
      {"mixin lists split at spaces and commas; secureMixin adds new ones",
       R"(<Frame name="M" mixin="A B,,C" secureMixin="C D"/>)",
       {"M:Frame,A,B,C,D{}"},
       {"M"},
       {"A:Frame{}", "B:Frame{}", "C:Frame{}", "D:Frame{}"},
       "A,B,C,D"},
      {"a mixin or template named like its frame is no class of its own nor its parent",
       R"(<Frame name="Same" mixin="Same" inherits="Same"><KeyValues><KeyValue key="k" value="v"/></KeyValues></Frame>)",
       {"Same:Frame{k:string}"},
       {"Same"},
       {},
       "Same"},
      {"Mixin calls in handler text",
       R"(<Frame name="X"><Scripts><OnLoad>
            Mixin(self, FooMixin, BarMixin) Mixin(self, A, B.c, D) Mixin(other, E)
            CreateFromMixins(F) Mixin ( self ,G) Mixin(self)
          </OnLoad></Scripts></Frame>)",
       {"X:Frame,FooMixin,BarMixin,A,G{}"},
       {"X"},
       {"FooMixin:Frame{}", "BarMixin:Frame{}", "A:Frame{}", "G:Frame{}"},
       "A,BarMixin,FooMixin,G"},
      {"OnLoad bodies: self fields once, parent fields, calls with self",
       R"(<Frame name="P"><Frames><Frame name="C"><Scripts><OnLoad><![CDATA[
            self.count = 1; self.count = 2; self:GetParent().child = self
            self:GetParent(1).nope = 1; self.a.b = 1; self[1] = 2
            Setup(self) Other(x, self) obj:Method(self) Mixin(self, MX)
            local f = function() self.inner = true end
          ]]></OnLoad></Scripts></Frame></Frames></Frame>)",
       {"C:Frame,MX{count:any,inner:any}/a=Setup/c=count,inner", "P:Frame{child:any}/c=child"},
       {"C", "P"},
       {"MX:Frame{count:any,inner:any}"},
       "MX"},
      {"self only inside a longer word yields nothing",
       R"(<Frame name="W"><Scripts><OnLoad>myself = selfish</OnLoad></Scripts></Frame>)",
       {"W:Frame{}"},
       {"W"}},
      {"an OnLoad field already declared still joins the OnLoad list",
       R"(<Frame name="K"><KeyValues><KeyValue key="n" value="1" type="number"/></KeyValues>
            <Scripts><OnLoad>self.n = 2</OnLoad></Scripts></Frame>)",
       {"K:Frame{n:number}/c=n"},
       {"K"}},
  });
}

// Records are made when an element closes, so a parse error loses the elements still open at that
// point and keeps earlier ones: Done survives while Open and Inner don't. An unknown entity is
// milder: the text node holding it yields no field a, but the scan goes on and E is still
// recorded.
TEST(ScanXmlFile, ParseErrorsKeepWhatClosedBefore) {
  check_cases({
      {"a mismatched end tag",
       R"(<Ui><Frame name="Done"/><Frame name="Open"><Button name="Inner"></Frame></Button></Ui>)",
       {"Done:Frame{}"},
       {"Done"}},
      {"a truncated file", R"(<Ui><Frame name="A"></Frame><Frame name="B">)", {"A:Frame{}"}, {"A"}},
      {"an unknown entity empties one text node only",
       R"(<Frame name="E"><Scripts><OnLoad>self.a = 1 &nbsp;</OnLoad><OnShow/></Scripts></Frame>)",
       {"E:Frame{}"},
       {"E"}},
      {"junk", "\xFF\xFE<<>>", {}, {}},
      {"nothing", "", {}, {}},
  });
}

TEST(ScanXmlFile, RangesAndPositions) {
  const std::string xml = R"(<Frame name="R"><Button parentKey="B"/><KeyValues><KeyValue key="k" value="v"/></KeyValues></Frame>)";
  const XmlScanResult r = scan_xml_file(xml, "R.xml");
  // ASSERT stops the test here if the count is wrong, since the indexing below would otherwise
  // read past the vector's end.
  ASSERT_EQ(r.classes.size(), 1u);
  const auto& c = r.classes[0];
  // Offset just behind the first occurrence of a tag. The tag must be spelled exactly as in the
  // XML: for a missing one, find returns npos and the sum wraps to a small, misleading offset.
  const auto past = [&](std::string_view tag) {
    return static_cast<syntax::TextSize>(xml.find(tag) + tag.size());
  };
  // The class range runs from behind the frame's start tag, offset 16 here, to behind its end tag,
  // which is the end of the text.
  EXPECT_EQ(c.class_line, (syntax::TextRange{past("<Frame name=\"R\">"), static_cast<syntax::TextSize>(xml.size())}));
  // A member has an empty range at the point behind its element: the Button tag is 23 characters
  // long and starts at 16, so both ends are 39.
  EXPECT_EQ(c.member_ranges.at("B"), (syntax::TextRange{past("<Button parentKey=\"B\"/>"), past("<Button parentKey=\"B\"/>")}));
  EXPECT_EQ(c.member_ranges.at("k").start, past("value=\"v\"/>"));
  EXPECT_EQ(c.member_origins.get().at("k"), std::filesystem::path("R.xml"));
  EXPECT_EQ(c.origin, std::filesystem::path("R.xml"));
  ASSERT_EQ(r.globals.size(), 1u);
  EXPECT_EQ(r.globals[0].decl_start, c.class_line->start);
  EXPECT_EQ(r.globals[0].decl_end, c.class_line->end);
  // The frame's own global is of the Table kind, in contrast to the Field kind that global
  // KeyValues produce.
  EXPECT_NE(r.globals[0].kind.as<ann::global_kind::Table>(), nullptr);
}

TEST(ScanXmlFile, DeepAndHeavyInputs) {
  std::string deep;
  // A million start tags with no end tag: a scan that recursed once per level could exhaust the
  // stack. Nothing closes and nothing is named, so no class may come out.
  for (int i = 0; i < 1'000'000; ++i) deep += "<Frame>";
  EXPECT_TRUE(scan_xml_file(deep, "deep.xml").classes.empty());
  std::string heavy = "<Frame name=\"H\"><Scripts><OnLoad>";
  // Each pass adds two character references, a space and a newline, for 200,000 in one text node.
  // The assignment behind them must still be found once they are decoded.
  for (int i = 0; i < 100'000; ++i) heavy += "&#x20;&#10;";
  heavy += "self.x = 1</OnLoad></Scripts></Frame>";
  const auto r = scan_xml_file(heavy, "heavy.xml");
  ASSERT_EQ(r.classes.size(), 1u);
  EXPECT_EQ(describe_class(r.classes[0]), "H:Frame{x:any}/c=x");
}

// Each level's field type holds the levels below it, so an unbounded nest would cost the
// square of its depth: levels past the scan's depth limit are passed over.
TEST(ScanXmlFile, ADeepClosedNestEndsAndKeepsItsTopLevels) {
  std::string deep = "<Ui><Frame name=\"Top\">";
  for (int i = 0; i < 50'000; ++i) deep += "<Frame parentKey=\"child\"><KeyValues><KeyValue key=\"k\" value=\"1\"/></KeyValues>";
  // The end tags match the start tags in number, so this input is well formed and depth alone is
  // what is tested.
  for (int i = 0; i < 50'000; ++i) deep += "</Frame>";
  // "after" and "Next" come behind the deep nest. They land on Top and at the outer level only if
  // the levels passed over are still matched with their end tags.
  deep += "<Button parentKey=\"after\"/></Frame><Frame name=\"Next\"/></Ui>";
  const auto r = scan_xml_file(deep, "deep.xml");
  ASSERT_EQ(r.classes.size(), 2u);
  EXPECT_EQ(r.classes[0].name, "Top");
  // Only the member names are compared, not the nested type of "child", so the test doesn't depend
  // on the exact depth limit.
  std::vector<std::string> members;
  for (const auto& field : r.classes[0].members) members.emplace_back(field.name);
  EXPECT_EQ(members, (std::vector<std::string>{"child", "after"}));
  EXPECT_EQ(r.classes[1].name, "Next");
}

TEST(ScanXmlFile, IdentifierTest) {
  // The check looks at the characters, not at reserved words, so the Lua keyword "end" passes. The
  // two bytes \xC3\xA4 are a UTF-8 letter outside ASCII and fail, as do a leading digit, a dot and
  // the empty text.
  const std::pair<const char*, bool> cases[] = {{"a", true},   {"_x1", true}, {"end", true}, {"", false},
                                                {"1a", false}, {"a-b", false}, {"\xC3\xA4", false}, {"a.b", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_lua_identifier(name), expected) << name;
}

}  // namespace
}  // namespace orvane::engine::xml_scan
