// The unknown-callback-event rule: with a stand-in for the registry lookup (every quoted string
// taken as the event argument of a registry that knows one event), and with the real lookup.
#include "engine/diagnostics/unknown_callback_event.hpp"

#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Ignores its arguments and gives the same answer for whichever string the rule asks about, so the
// tests exercise the rule's own decisions without receiver or argument matching. The signature has
// to match EventLookup, as the function is passed by address.
std::optional<analysis::queries::CallbackEventAnswer> one_event_registry(const analysis::FileAnalysis& /*file*/,
                                                                         const syntax::SyntaxToken& /*string*/,
                                                                         const syntax::SyntaxTree& /*tree*/) {
  return analysis::queries::CallbackEventAnswer{{"OnKnown"}, true};
}

// Answers with an empty set marked as not complete. OnOther is not in that set either, so the
// expected silence shows that the rule heeds the flag before it judges membership.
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

// The real lookup over a store with three registries: R (complete, OnKnown), Partial
// (incomplete) and the namespace's Bus (complete, OnKnown), for RegisterCallback's first
// argument and Fire's second.
std::vector<std::string> lookup_lines(const std::string& source, std::optional<std::string> addon_name = std::nullopt) {
  // Default-constructs the rule, which selects the real lookup, so method name, argument position
  // and receiver all have to match an entry below.
  analysis::testing::TestStoreBuilder builder;
  // The number is the event's position among the call's arguments, counted from 1: R:Fire(1,
  // 'OnOther') is checked, R:Fire('OnOther') is not.
  builder.fields().callback_event_args.emplace("RegisterCallback", 1);
  builder.fields().callback_event_args.emplace("Fire", 2);
  builder.fields().callback_registries.emplace("R", analysis::model::CallbackRegistry{{"OnKnown"}, true});
  builder.fields().callback_registries.emplace("Partial", analysis::model::CallbackRegistry{{"OnKnown"}, false});
  // Registries are keyed by the receiver's full dotted path, so R.Sub needs an entry of its own
  // besides R.
  builder.fields().callback_registries.emplace("R.Sub", analysis::model::CallbackRegistry{{"OnKnown"}, true});
  // The key starts with the add-on's name, so ns.Bus finds this entry when addon_name is "Addon"
  // and finds nothing when no name is given.
  builder.fields().callback_registries.emplace("Addon::__addon_ns__.Bus", analysis::model::CallbackRegistry{{"OnKnown"}, true});
  testing::HarnessOptions options;
  options.store = builder.build();
  options.analysis.addon_name = std::move(addon_name);
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source, options);
  std::vector<Diagnostic> out;
  UnknownCallbackEvent().check_file(fixture.file, *fixture.tree, out);
  return testing::diagnostic_lines(fixture, out);
}

// Builds the expected line from a range and an event name. The space after the escaped bytes
// matters: a hex escape in C++ runs on for as long as hex digits follow.
std::string unknown_at(const std::string& range, const std::string& event) {
  return range + ": [unknown-callback-event] unknown callback event '" + event +
         "' \xE2\x80\x94 not registered on this callback registry";
}

TEST(UnknownCallbackEvent, TheRegistryLookupOfRegistrationCalls) {
  struct Case {
    const char* name;
    std::string source;
    std::optional<std::string> addon_name;
    std::vector<std::string> lines;
  };
  // Most silent rows change one part of the reported call R:RegisterCallback('OnOther', f): the
  // event's position, its nesting in another call, the receiver, the method, or the colon. Partial
  // shows that an incomplete registry cannot prove an event unknown, so OnOther passes there
  // although it is not listed.
  const std::vector<Case> cases = {
      {"an event the registry lists", "R:RegisterCallback('OnKnown', f)\n", {}, {}},
      {"one it does not list", "R:RegisterCallback('OnOther', f)\n", {}, {unknown_at("1:20-1:29", "OnOther")}},
      {"the string at another position", "R:RegisterCallback(f, 'OnOther')\n", {}, {}},
      {"a method whose event comes second", "R:Fire(1, 'OnOther')\nR:Fire('OnOther')\n", {},
       {unknown_at("1:11-1:20", "OnOther")}},
      {"a string inside another argument", "R:RegisterCallback(f('OnOther'))\n", {}, {}},
      {"an incomplete registry", "Partial:RegisterCallback('OnOther')\n", {}, {}},
      {"a receiver no registry is known under", "S:RegisterCallback('OnOther')\n", {}, {}},
      {"a dotted receiver", "R.Sub:RegisterCallback('OnOther')\n", {}, {unknown_at("1:24-1:33", "OnOther")}},
      {"a dot call", "R.RegisterCallback(R, 'OnOther')\n", {}, {}},
      {"a method no registration is known for", "R:Register('OnOther')\n", {}, {}},
      {"the add-on namespace, qualified with the add-on's name",
       "local _, ns = ...\nns.Bus:RegisterCallback('OnOther')\nns.Bus:RegisterCallback('OnKnown')\n", "Addon",
       {unknown_at("2:25-2:34", "OnOther")}},
      {"the namespace of an add-on whose name is not known",
       "local _, ns = ...\nns.Bus:RegisterCallback('OnOther')\n", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup_lines(c.source, c.addon_name), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics
