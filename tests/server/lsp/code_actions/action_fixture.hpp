// Code actions over a Lua fixture analysed by the server's own pipeline: the rules' own
// diagnostics as the client would send them back, the actions, and the texts after edits.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/lsp/handlers/code_actions/code_action_entry.hpp"
#include "server/lsp/seams/document_analyzer.hpp"

namespace orvane::server::lsp::code_actions::testing {

inline const std::string kFixtureUri = "file:///addon/fixture.lua";

struct ActionFixture {
  std::string text;
  std::shared_ptr<const DocumentAnalysis> analysis;
  // Every diagnostic of the rules, as LSP records of source "orvane_ls", in the rules' order.
  Json diagnostics = Json::array();

  // The diagnostics of one code.
  Json of_code(std::string_view code) const;
  // The first diagnostic of the code; fails the test when there is none.
  Json first(std::string_view code) const;
  // The actions for the diagnostics (an array), at `range` (default: the empty range at 0:0).
  Json actions(const Json& context, Range range = {}, const ConfigFileContext* config = nullptr,
               bool with_analysis = true) const;
  // The range of the `nth` occurrence of a text of the fixture.
  Range range_of(std::string_view marker, int nth = 0) const;
};

// Analyses the text without configuration against the store that knows only `_G`, or `store`.
ActionFixture analyse_for_actions(std::string text, const workspace::StoreRef& store = nullptr);

// A diagnostic record written by hand (for shapes no rule emits and for bad input).
Json hand_diagnostic(std::string code, std::string message, Range range, std::string source = "orvane_ls");

std::vector<std::string> titles(const Json& actions);
// The titles of the quick fixes alone: no suppression, fix-all, source or refactoring action.
std::vector<std::string> fix_titles(const Json& actions);

// One row of a fix table: the `nth` diagnostic of `code` in `text` gets exactly the fixes
// `titles`, and applying the first gives `fixed`, with no new syntax errors.
struct FixCase {
  const char* name;
  std::string text;
  std::string code;
  std::vector<std::string> titles;
  std::string fixed;
  int nth = 0;
};
void expect_fix(const FixCase& c, const workspace::StoreRef& store = nullptr);
// The first action with the title; fails the test when there is none.
Json action_titled(const Json& actions, std::string_view title);
// The text after applying the action's edits of `uri` (UTF-16 positions).
std::string apply_action(std::string_view text, const Json& action, const std::string& uri = kFixtureUri);
// True when the text parses without syntax errors.
bool parses_cleanly(const std::string& text);

}  // namespace orvane::server::lsp::code_actions::testing
