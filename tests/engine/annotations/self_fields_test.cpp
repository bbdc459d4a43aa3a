// Self-field scans: records per (class, field), their merges, and the typed, funcall and bare scans.
#include "engine/annotations/self_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

const ClassNameSet kFoo{"Foo", "Frame"};

std::string describe_field(const DiscoveredSelfField& f) {
  return f.class_name + "." + f.field_name + ": " + f.field_type.to_text() + (f.inferred ? " (bare)" : " (typed)") +
         (f.visibility ? " v" + std::to_string(f.visibility) : "");
}

std::string describe_field(const ExternalGlobal& g) {
  const auto* field = g.kind.as<global_kind::Field>();
  if (!field) return "not a field";
  const auto* call = field->value.as<value_kind::FunctionCall>();
  if (!call) return "not a call";
  std::string out = g.name + "." + field->name + " = ";
  for (std::size_t i = 0; i < call->callee.size(); ++i) out += (i ? "." : "") + call->callee[i];
  out += "(" + call->first_string_arg.value_or("") + ")";
  out += g.working().init_call_offset ? " @" + std::to_string(*g.working().init_call_offset) : " @-";
  for (syntax::TextSize s : g.working().further_call_offsets) out += "," + std::to_string(s);
  if (g.visibility) out += " v" + std::to_string(g.visibility);
  return out;
}

// Every scan's findings, one line each: typed and bare fields, then funcall globals.
std::vector<std::string> self_field_lines(std::string_view source, const ClassNameSet& known = kFoo,
                                  const ClassFieldSet& excluded = {}, bool implicit_protected = false) {
  Lua lua(source);
  std::vector<std::string> out;
  for (const auto& f : scan_workspace_typed_self_fields(lua.tree, 0, known, implicit_protected)) out.push_back(describe_field(f));
  for (const auto& f : scan_workspace_bare_self_fields(lua.tree, 0, known, implicit_protected, excluded)) {
    out.push_back(describe_field(f));
  }
  for (const auto& g : scan_workspace_funcall_self_fields(lua.tree, 0, known, implicit_protected, excluded, {}, 0)) {
    out.push_back(describe_field(g));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(SelfFields, ScansOfMethodBodies) {
  struct Case {
    const char* source;
    Lines expected;
  };
  const Case cases[] = {
      {"function Foo:init() self.count = 0 end\n", {"Foo.count: number (bare)"}},
      {"function Foo.init(self) self.count = 0 end\n", {}},
      {"function Bar:init() self.count = 0 end\n", {}},
      {"function Foo:init()\n  ---@type Frame\n  self.frame = CreateFrame(\"Frame\")\nend\n", {"Foo.frame: Frame (typed)"}},
      {"function Foo:init()\n  self.frame = CreateFrame(\"Frame\")\nend\n", {"Foo.frame = CreateFrame(Frame) @35"}},
      {"function Foo:init() self.tex = self:MakeTexture() end\n", {"Foo.tex = Foo.MakeTexture() @31"}},
      {"function Foo:init() self.anim = CreateFrame(\"Frame\"):CreateAnimationGroup() end\n",
       {"Foo.anim = Frame.CreateAnimationGroup() @32"}},
      {"function Foo:init() self.a, self.b = f() end\n", {"Foo.b: any (bare)", "Foo.a = f() @37"}},
      // Priority across methods: the call wins over the number, which leaves no call offsets.
      {"function Foo:a() self.x = 1 end\nfunction Foo:b() self.x = GetThing() end\n", {"Foo.x = GetThing() @-"}},
      // Within one method: disagreeing values conflict; a nil changes nothing.
      {"function Foo:a() self.x = 1; self.x = 'a' end\n", {"Foo.x: any (bare)"}},
      {"function Foo:a() self.x = 1; self.x = GetThing() end\n", {"Foo.x: any (bare)"}},
      {"function Foo:a() self.x = 1; self.x = nil end\n", {"Foo.x: number (bare)"}},
      {"function Foo:a() self.x = 'a'; self.x = 'b' end\n", {"Foo.x: string (bare)"}},
      // A field that starts as nil takes the first value that says something.
      {"function Foo:a() self.f = nil; self.f = CreateFrame('x') end\n", {"Foo.f = CreateFrame(x) @40"}},
      {"function Foo:a() self.n = nil\n  self.n = 1 end\n", {"Foo.n: number (bare)"}},
      // Fields nothing can type.
      {"function Foo:a() self.x = nil end\n", {}},
      {"function Foo:a() self.x = (f or g)() end\n", {}},
      // Targets of other shapes record nothing and do not stop the scan.
      {"function Foo:a() self.a.b = 1; self[k] = v; self['x'] = v; f().self.y = 1; self.z = true end\n",
       {"Foo.z: boolean (bare)"}},
      // A parameter with a `---@param` type gives the field that type.
      {"---@param opts Options\nfunction Foo:init(opts) self.opts = opts; self.other = other end\n",
       {"Foo.opts: Options (bare)", "Foo.other: any (bare)"}},
      {"function Foo:a() self.t = { n = 1 } end\n", {"Foo.t: {n: number} (bare)"}},
      {"function Foo:a() self.cb = function() end end\n", {}},
      {"return 1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(self_field_lines(c.source), c.expected);
  }
}

TEST(SelfFields, ARedeclaredSelfStopsTheScan) {
  const char* sources[] = {
      "function Foo:a()\n  self.x = 1\n  if c then\n    local self = {}\n    self.y = 1\n  end\n  self.z = 1\nend\n",
      "function Foo:a()\n  self.x = 1\n  do self = other end\n  self.z = 1\nend\n",
      "function Foo:a()\n  self.x = 1\n  for i = 1, 2 do local a, self = 1, 2 end\n  self.z = 1\nend\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_EQ(self_field_lines(source), (Lines{"Foo.x: number (bare)"}));
  }
}

TEST(SelfFields, InstancesMadeWithSetmetatable) {
  // A returned constructor: only its own fields, typed as a Setmetatable binding types them.
  EXPECT_EQ(self_field_lines("function Foo.new()\n  return setmetatable({ x = 0, y = nil }, Foo)\nend\n"),
            (Lines{"Foo.x: number (bare)", "Foo.y: any (bare)"}));
  // A local instance: the constructor's fields, then assignments after the binding.
  EXPECT_EQ(self_field_lines("function Foo.new()\n  local o = setmetatable({ a = 1 }, Foo)\n  o.b = 'x'\n  o.c = nil\n"
                     "  return o\nend\n"),
            (Lines{"Foo.a: number (bare)", "Foo.b: string (bare)", "Foo.c: any (bare)"}));
  // Assignments before the binding do not count; a later one in an enclosing block does.
  EXPECT_EQ(self_field_lines("function Foo.new()\n  local o = f()\n  o.early = 1\n  if c then\n    setmetatable(o, Foo)\n"
                     "    o.inner = 2\n  end\n  o.outer = 3\nend\n"),
            (Lines{"Foo.inner: number (bare)", "Foo.outer: number (bare)"}));
  // With a pending constructor the binding starts where the constructor was assigned.
  EXPECT_EQ(self_field_lines("function Foo.new()\n  local o = { a = 1 }\n  o.early = 1\n  if c then\n    setmetatable(o, Foo)\n"
                     "  end\nend\n"),
            (Lines{"Foo.a: number (bare)", "Foo.early: number (bare)"}));
  // A field with a declared type or cast in the constructor.
  EXPECT_EQ(self_field_lines("function Foo.new()\n  return setmetatable({\n    a = f(), ---@type Frame\n"
                     "    b = g() --[[@as Tex]],\n  }, Foo)\nend\n"),
            (Lines{"Foo.a: Frame (typed)", "Foo.b: Tex (typed)"}));
}

TEST(SelfFields, VisibilityAndExclusions) {
  EXPECT_EQ(self_field_lines("function Foo:a() self._cache = {} end\n", kFoo, {}, true), (Lines{"Foo._cache: table (bare) v2"}));
  EXPECT_EQ(self_field_lines("function Foo:a() self._cache = {} end\n", kFoo, {}, false), (Lines{"Foo._cache: table (bare)"}));
  const ClassFieldSet excluded{{"Foo", "typed"}, {"Foo", "bare"}, {"Foo", "call"}};
  EXPECT_EQ(self_field_lines("function Foo:a()\n  self.typed = x ---@type number\n  self.bare = 1\n  self.call = f()\n"
                     "  self.kept = 2\nend\n",
                     kFoo, excluded),
            (Lines{"Foo.typed: number (typed)", "Foo.kept: number (bare)"}));
}

TEST(SelfFields, FuncallRecordsCarryTheSourceAndEveryCallSite) {
  Lua lua("function Foo:a() self.f = CreateFrame('A') end\nfunction Foo:b() self.f = CreateFrame('B') end\n");
  auto globals = scan_workspace_funcall_self_fields(lua.tree, 0, kFoo, false, {}, std::filesystem::path("/w/a.lua"), 7);
  ASSERT_EQ(globals.size(), 1u);
  const ExternalGlobal& g = globals[0];
  EXPECT_EQ(g.name, "Foo");
  EXPECT_EQ(g.source_path, std::filesystem::path("/w/a.lua"));
  EXPECT_EQ(g.source_marker, 7);
  EXPECT_EQ(g.working().init_call_offset, lua.offset("CreateFrame('A')"));
  EXPECT_EQ(g.working().further_call_offsets, (std::vector<syntax::TextSize>{lua.offset("CreateFrame('B')")}));
  EXPECT_EQ(g.name_start, lua.offset("f = CreateFrame('A')"));
  EXPECT_EQ(g.name_end, g.name_start + 1);
  EXPECT_EQ(g.decl_start, g.name_start);
  EXPECT_EQ(g.decl_end, g.name_end);
  // Paths that disagree across methods: the first method's call stays.
  const auto& call = *g.kind.as<global_kind::Field>()->value.as<value_kind::FunctionCall>();
  EXPECT_EQ(call.first_string_arg, "A");
  EXPECT_TRUE(call.string_args.empty());
  EXPECT_TRUE(call.arg_paths.empty());
  // Everything the scan does not name stays blank.
  ExternalGlobal blank = g;
  blank.name.clear();
  blank.kind = {};
  blank.source_path.reset();
  blank.source_marker = 0;
  blank.edit_working().init_call_offset.reset();
  blank.edit_working().further_call_offsets.clear();
  blank.decl_start = blank.decl_end = blank.name_start = blank.name_end = 0;
  EXPECT_EQ(blank, ExternalGlobal{});
}

TEST(SelfFields, RecordsAndTheirMerges) {
  // A declared type in a later method outranks a call; the records keep first-seen order.
  Lua lua("function Foo:a() self.y = 1; self.x = f() end\nfunction Foo:b()\n  ---@type Frame\n  self.x = g()\nend\n");
  auto records = collect_self_field_records(lua.tree, 0, kFoo);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].field_name, "y");
  EXPECT_EQ(records[1].field_name, "x");
  ASSERT_TRUE(records[1].declared_type);
  EXPECT_EQ(records[1].declared_type->to_text(), "Frame");
  EXPECT_EQ(records[1].call_sites, (std::vector<syntax::TextSize>{lua.offset("f()")}));
  EXPECT_EQ(records[1].name_range.start, lua.offset("x = g()"));
  // A node that is not a block, or no known class, gives nothing.
  EXPECT_TRUE(collect_self_field_records(lua.tree, 1, kFoo).empty());
  EXPECT_TRUE(collect_self_field_records(lua.tree, 0, {}).empty());
}

}  // namespace
}  // namespace orvane::engine::annotations
