// The documented classes of small annotated projects, through the real workspace build: which
// classes are chosen, their order, parents, `@see` lines and members with their parameters
// and returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/workspace_setup.hpp"
#include "doc/doc_model.hpp"
#include "engine/config/config_set.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
using doc::DocClass;
using doc::DocMember;
using doc::DocMemberKind;
using Filter = std::optional<std::vector<std::string>>;

struct DocProject {
  test::TempDir dir;
  fs::path root;
};

std::vector<DocClass> collect_in(const fs::path& scan_root, const fs::path& project_root, const Filter& filter,
                                 const std::optional<fs::path>& stubs = std::nullopt) {
  engine::config::ConfigSet config;
  testing::internal::CaptureStderr();
  const CliWorkspace workspace = build_workspace({scan_root}, config, true, false, false, stubs);
  testing::internal::GetCapturedStderr();
  return doc::collect_doc_classes(*workspace.store, project_root, filter);
}

std::vector<std::string> names_of(const std::vector<DocClass>& classes) {
  std::vector<std::string> names;
  for (const DocClass& c : classes) names.push_back(c.name);
  return names;
}

const DocMember* member_named(const DocClass& doc_class, std::string_view name) {
  for (const DocMember& m : doc_class.members) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

// Classes B, a, A, AB in Addon; one class in the sibling folder Addon2, beside it.
struct SelectionFixture {
  test::TempDir dir;
  fs::path addon = fs::canonical(dir.path()) / "Addon";
  SelectionFixture() {
    dir.write("Addon/Classes.lua",
              "---@class B\nB = {}\n---@class a\na = {}\n---@class A\nA = {}\n---@class AB\nAB = {}\n");
    dir.write("Addon2/Other.lua", "---@class Sibling\nSibling = {}\n");
  }
};

TEST(DocClasses, SelectionByPlaceOrByFilter) {
  SelectionFixture f;
  const fs::path both = fs::canonical(f.dir.path());
  // Scanned together, so the sibling's class is in the store, but it lies outside Addon.
  EXPECT_EQ(names_of(collect_in(both, f.addon, std::nullopt)), (std::vector<std::string>{"A", "AB", "B", "a"}));
  EXPECT_EQ(names_of(collect_in(both, both, std::nullopt)),
            (std::vector<std::string>{"A", "AB", "B", "Sibling", "a"}));
  // The filter matches exactly; a name of no class gives nothing; an empty filter selects nothing.
  EXPECT_EQ(names_of(collect_in(both, f.addon, Filter{{"Sibling", "ab", "a", "Nothing"}})),
            (std::vector<std::string>{"Sibling", "a"}));
  EXPECT_TRUE(collect_in(both, f.addon, Filter{std::vector<std::string>{}}).empty());
}

TEST(DocClasses, StubClassesOnlyWhenNamed) {
  SelectionFixture f;
  const fs::path stubs = ORVANE_PACKED_STUBS_DIR;
  const auto unfiltered = collect_in(f.addon, f.addon, std::nullopt, stubs);
  EXPECT_EQ(names_of(unfiltered), (std::vector<std::string>{"A", "AB", "B", "a"}));
  const auto named = collect_in(f.addon, f.addon, Filter{{"Frame", "A"}}, stubs);
  ASSERT_EQ(names_of(named), (std::vector<std::string>{"A", "Frame"}));
  // The game's Frame has methods of its own and inherits from its widget parents.
  EXPECT_FALSE(named[1].members.empty());
  EXPECT_FALSE(named[1].headers.at(0).parents.empty());
}

constexpr const char* kButtonSource = R"lua(
---@class Base
Base = {}

---@class Button : Base
---@field label string The label
---@field width number|nil
---@field data table<string, number>
---@see Alpha
---@see Beta
Button = {}
Button.assigned = 5

---Sets the text.
---@param text string The text
---@param ... any
---@return boolean shown Whether shown
---@return number
function Button:SetText(text, ...)
  return true, 1
end

---@private
function Button:Hidden() end

---@protected
function Button:Guarded() end

---@return self
function Button:Chain() return self end

---@deprecated
function Button.Create(opt, ...) end

---@param name? any
---@param count? string
function Button.Find(name, count) end

---@return string
---@return number ...
function Button.Many() end

---@generic T : Base
---@param kind T
---@return T
function Button.Cast(kind) return kind end
)lua";

TEST(DocClasses, MembersWithTheirParametersAndReturns) {
  test::TempDir dir;
  dir.write("Addon/Button.lua", kButtonSource);
  dir.write("Addon/Use.lua", "Button.Find(nil, nil)\nButton.Find(\"x\", \"y\")\n");
  const fs::path root = fs::canonical(dir.path() / "Addon");
  const auto classes = collect_in(root, root, std::nullopt);
  ASSERT_EQ(names_of(classes), (std::vector<std::string>{"Base", "Button"}));
  const DocClass& button = classes[1];
  ASSERT_EQ(button.headers.size(), 1u);
  EXPECT_EQ(button.headers[0].parents, (std::vector<std::string>{"Base"}));
  EXPECT_EQ(button.headers[0].see_text, "@see Alpha\n@see Beta");
  EXPECT_FALSE(classes[0].headers[0].see_text.has_value());

  std::vector<std::string> member_names;
  for (const DocMember& m : button.members) member_names.push_back(m.name);
  // Byte order; the private method and the merely assigned field are left out.
  EXPECT_EQ(member_names, (std::vector<std::string>{"Cast", "Chain", "Create", "Find", "Guarded", "Many", "SetText",
                                                    "data", "label", "width"}));

  const DocMember* label = member_named(button, "label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, DocMemberKind::FieldKind);
  EXPECT_EQ(label->type_text, "string");
  EXPECT_EQ(label->description, "The label");
  EXPECT_FALSE(label->params.has_value());
  EXPECT_EQ(member_named(button, "width")->type_text, "number?");

  const DocMember* set_text = member_named(button, "SetText");
  ASSERT_NE(set_text, nullptr);
  EXPECT_EQ(set_text->kind, DocMemberKind::MethodKind);
  EXPECT_EQ(set_text->visibility, "public");
  EXPECT_EQ(set_text->description, "Sets the text.");
  ASSERT_TRUE(set_text->params.has_value());
  ASSERT_EQ(set_text->params->size(), 3u);
  EXPECT_EQ((*set_text->params)[0].name, "self");
  EXPECT_EQ((*set_text->params)[0].type_text, "Button");
  EXPECT_EQ((*set_text->params)[1].name, "text");
  EXPECT_EQ((*set_text->params)[1].type_text, "string");
  EXPECT_EQ((*set_text->params)[1].description, "The text");
  EXPECT_EQ((*set_text->params)[2].name, "...");
  EXPECT_EQ((*set_text->params)[2].type_text, "any");
  ASSERT_EQ(set_text->returns.size(), 2u);
  EXPECT_EQ(set_text->returns[0].type_text, "boolean");
  EXPECT_EQ(set_text->returns[0].name, "shown");
  EXPECT_EQ(set_text->returns[0].description, "Whether shown");
  EXPECT_EQ(set_text->returns[1].type_text, "number");
  EXPECT_FALSE(set_text->returns[1].name.has_value());

  EXPECT_EQ(member_named(button, "Guarded")->visibility, "protected");
  const DocMember* chain = member_named(button, "Chain");
  ASSERT_EQ(chain->returns.size(), 1u);
  EXPECT_EQ(chain->returns[0].type_text, "self");

  const DocMember* create = member_named(button, "Create");
  EXPECT_EQ(create->kind, DocMemberKind::FunctionKind);
  EXPECT_TRUE(create->deprecated);
  ASSERT_EQ(create->params->size(), 2u);
  // Unannotated: neither the empty marker nor "any" leaves an empty type.
  EXPECT_EQ((*create->params)[0].type_text, "any");
  EXPECT_EQ((*create->params)[1].name, "...");

  const DocMember* find = member_named(button, "Find");
  ASSERT_EQ(find->params->size(), 2u);
  EXPECT_EQ((*find->params)[1].type_text, "string");

  const DocMember* many = member_named(button, "Many");
  ASSERT_EQ(many->returns.size(), 2u);
  EXPECT_EQ(many->returns[1].type_text.substr(0, 3), "...");

  const DocMember* cast = member_named(button, "Cast");
  ASSERT_EQ(cast->params->size(), 1u);
  ASSERT_EQ(cast->returns.size(), 1u);
}

}  // namespace
}  // namespace orvane::cli
