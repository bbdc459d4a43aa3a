// The unknown-callback-event rule, with a stand-in for the registry lookup: every
// quoted string is taken as the event argument of a registry that knows one event.
#include "engine/diagnostics/unknown_callback_event.hpp"

#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

std::optional<analysis::queries::CallbackEventAnswer> one_event_registry(const analysis::FileAnalysis& /*file*/,
                                                                         const syntax::SyntaxToken& /*string*/,
                                                                         const syntax::SyntaxTree& /*tree*/) {
  return analysis::queries::CallbackEventAnswer{{"OnKnown"}, true};
}

std::optional<analysis::queries::CallbackEventAnswer> unknown_registry(const analysis::FileAnalysis& /*file*/,
                                                                       const syntax::SyntaxToken& /*string*/,
                                                                       const syntax::SyntaxTree& /*tree*/) {
  return analysis::queries::CallbackEventAnswer{{}, false};
}

std::vector<std::string> event_lines(UnknownCallbackEvent::EventLookup lookup, const std::string& source,
                                     bool registries = true) {
  analysis::testing::TestStoreBuilder builder;
  if (registries) builder.fields().callback_event_args.emplace("RegisterCallback", 1);
  testing::HarnessOptions options;
  options.store = builder.build();
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source, options);
  std::vector<Diagnostic> out;
  UnknownCallbackEvent(lookup).check_file(fixture.file, *fixture.tree, out);
  return testing::diagnostic_lines(fixture, out);
}

TEST(UnknownCallbackEvent, EventsOutsideTheRegistrysSet) {
  const std::string source =
      "R:RegisterCallback('OnKnown')\nR:RegisterCallback(\"OnOther\")\n"
      "R:RegisterCallback([[OnLong]])\nR:RegisterCallback('')\n";
  EXPECT_EQ(event_lines(&one_event_registry, source),
            std::vector<std::string>{"2:20-2:29: [unknown-callback-event] unknown callback event 'OnOther' "
                                     "\xE2\x80\x94 not registered on this callback registry"});
  EXPECT_EQ(event_lines(&unknown_registry, source), std::vector<std::string>{});
  EXPECT_EQ(event_lines(&one_event_registry, source, false), std::vector<std::string>{});
}

TEST(UnknownCallbackEvent, TheLookupAnswersNoneForNow) {
  EXPECT_EQ(event_lines(&analysis::queries::complete_callback_event, "R:RegisterCallback('OnOther')\n"),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::engine::diagnostics
