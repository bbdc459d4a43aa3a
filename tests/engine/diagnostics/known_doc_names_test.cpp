// The known doc-name filter: which undefined-name diagnostics a class or alias of the
// file or the stub store removes, and that the rest keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/known_doc_names.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Goes through push_diagnostic, so fields a case doesn't set are filled in by that call. front()
// needs one diagnostic to have been pushed. The range is one unit wide, from start to start + 1.
Diagnostic make(const DiagnosticCode& code, std::string message, std::uint64_t start = 0) {
  std::vector<Diagnostic> out;
  push_diagnostic(code, out, std::move(message), start, start + 1);
  return out.front();
}

// Keeps list order but drops positions, so comparing the result checks which diagnostics remain
// and in what order.
std::vector<std::string> coded_messages(const std::vector<Diagnostic>& list) {
  std::vector<std::string> out;
  for (const Diagnostic& d : list) out.push_back(std::string(d.code) + ": " + d.message);
  return out;
}

TEST(KnownDocNames, NamesKnownToTheFileOrTheStoreAreDropped) {
  analysis::testing::TestStoreBuilder store;
  store.class_table("StubClass");
  store.alias("StubAlias", core::ValueType::any());
  // The store is passed in here, so its names must be registered before this call.
  const auto a = testing::analyse_fixture("---@class FileClass\nlocal FileClass = {}\n---@alias FileAlias string\n", store);
  struct Case {
    const char* name;
    Diagnostic diagnostic;
    bool kept;
  };
  // Each kept row breaks one condition of the match. The keyof row names a known class but doesn't
  // end in a single quote. In "undefined class '" the one quote would have to both open and close
  // the name, so matching prefix and suffix without checking length would misread it.
  const std::vector<Case> cases = {
      {"file class", make(codes::UNDEFINED_DOC_NAME, "undefined type 'FileClass'"), false},
      {"file alias", make(codes::UNDEFINED_DOC_NAME, "undefined type 'FileAlias'"), false},
      {"store class", make(codes::UNDEFINED_DOC_NAME, "undefined type 'StubClass'"), false},
      {"store alias", make(codes::UNDEFINED_DOC_NAME, "undefined type 'StubAlias'"), false},
      {"class form", make(codes::UNDEFINED_DOC_CLASS, "undefined class 'StubClass'"), false},
      {"unknown name", make(codes::UNDEFINED_DOC_NAME, "undefined type 'Nobody'"), true},
      {"names compare case-sensitively", make(codes::UNDEFINED_DOC_NAME, "undefined type 'fileclass'"), true},
      {"keyof form ends with a backquote", make(codes::UNDEFINED_DOC_NAME, "undefined type 'FileClass' in `keyof`"),
       true},
      {"class prefix under the name code", make(codes::UNDEFINED_DOC_NAME, "undefined class 'FileClass'"), true},
      {"other code with the same form", make(codes::MALFORMED_ANNOTATION, "undefined type 'FileClass'"), true},
      {"shortest form, empty name", make(codes::UNDEFINED_DOC_NAME, "undefined type ''"), true},
      {"too short", make(codes::UNDEFINED_DOC_CLASS, "undefined class '"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keeps_doc_name_diagnostic(a.file, c.diagnostic), c.kept);
  }
}

// The hits sit second and fourth, under two codes, so removal has to go on past the first hit and
// close both gaps without reordering.
TEST(KnownDocNames, DropKeepsTheOrderOfTheRest) {
  const auto a = testing::analyse_fixture("---@class Known\nlocal Known = {}\n");
  std::vector<Diagnostic> list = {
      make(codes::UNUSED_LOCAL, "first", 1),
      make(codes::UNDEFINED_DOC_NAME, "undefined type 'Known'", 2),
      make(codes::UNDEFINED_DOC_NAME, "undefined type 'Unknown'", 3),
      make(codes::UNDEFINED_DOC_CLASS, "undefined class 'Known'", 4),
      make(codes::UNUSED_LOCAL, "last", 5),
  };
  drop_known_doc_name_diagnostics(list, a.file);
  EXPECT_EQ(coded_messages(list), (std::vector<std::string>{"unused-local: first", "undefined-doc-name: undefined type 'Unknown'",
                                                      "unused-local: last"}));
  // An empty list must come back empty.
  std::vector<Diagnostic> empty;
  drop_known_doc_name_diagnostics(empty, a.file);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
