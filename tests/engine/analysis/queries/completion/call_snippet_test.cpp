// Call snippets: trailing optional parameters, varargs, self in method and dot form.
#include "engine/analysis/queries/completion/call_snippet.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

// The snippet for the function the root-scope name `f` holds.
std::optional<std::string> snippet_of(const char* lua, bool is_method) {
  const testing::QuerySnippet s = testing::analyze_snippet(lua);
  // Only scope 0 is searched, so each source has to declare f at the top level of the file.
  const auto symbol = lookup_name(s.file, model::SymbolNameRef::name("f"), ScopeIndex(0));
  // These two failures return a text instead of nullopt, because nullopt is a valid expectation:
  // it means that the function needs no snippet.
  if (!symbol) return "no symbol";
  const core::ValueType* type = last_version_type(s.file, *symbol);
  if (!type || !type->function_index()) return "no function";
  return call_snippet(s.file, "f", *type->function_index(), is_method);
}

TEST(CallSnippet, Parameters) {
  struct Case {
    const char* lua;
    bool is_method;
    std::optional<std::string> expected;
  };
  // Only optional parameters at the end are dropped, so an optional a before a required b stays. A
  // vararg does not shield them: (a?, b?, ...) leaves only the dots, numbered from 1 again. self
  // is dropped only in method form and only under that exact name, so me stays. With nothing left
  // to fill in, there is no snippet.
  const Case cases[] = {
      {"---@param c? number\nlocal function f(a, b, c) end", false, "f(${1:a}, ${2:b})"},
      {"---@param a? number\n---@param b? number\nlocal function f(a, b) end", false, std::nullopt},
      {"---@param a? number\n---@param b? number\nlocal function f(a, b, ...) end", false, "f(${1:...})"},
      {"local function f(...) end", false, "f(${1:...})"},
      {"local function f(a, ...) end", false, "f(${1:a}, ${2:...})"},
      {"local function f() end", false, std::nullopt},
      {"---@param a? number\nlocal function f(a, b) end", false, "f(${1:a}, ${2:b})"},
      {"local function f(self, a) end", true, "f(${1:a})"},
      {"local function f(self, a) end", false, "f(${1:self}, ${2:a})"},
      {"local function f(me, a) end", true, "f(${1:me}, ${2:a})"},
      {"local function f(self) end", true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(snippet_of(c.lua, c.is_method), c.expected) << c.lua << " " << c.is_method;
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
