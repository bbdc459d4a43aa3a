// Event names in string literals: as event-typed arguments, in comparisons with a
// handler's event parameter, and the hover written for them.
#include "engine/analysis/queries/embedded_events.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/secret_wrappers.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "platform/guard.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using annotations::EventPayloadParam;
using testing::analyze_snippet;
using testing::QuerySnippet;
using testing::TestStoreBuilder;

// FrameEvent: PLAYER_LOGIN (no payload), UNIT_HEALTH (unit), SECRET_THING (a secret
// parameter and a predicate), LONG_ONE (three long parameters), and a described event.
StoreRef event_store() {
  // Built on the first call and shared by later ones. The tests compare payload addresses against
  // this store, so a fresh store per call would break them.
  static const StoreRef store = [] {
    TestStoreBuilder b;
    auto& events = b.fields().event_types["FrameEvent"];
    events["PLAYER_LOGIN"] = StoreEventPayload{};
    // The third value of a parameter marks it as optional: true prints a question mark after the
    // name, as in `amount?:`.
    events["UNIT_HEALTH"] = StoreEventPayload{{EventPayloadParam{"unitTarget", "UnitToken", false, std::nullopt}},
                                              std::nullopt,
                                              {}};
    // Two kinds of wrapper side by side: `secret<number>|nil` can be unwrapped, while
    // `secret<number, string>` holds two types and stays as written in every expected text.
    events["SECRET_THING"] =
        StoreEventPayload{{EventPayloadParam{"amount", "secret<number>|nil", true, std::nullopt},
                           EventPayloadParam{"pair", "secret<number, string>", false, std::nullopt}},
                          std::string("Fires now and then."),
                          {core::SecretPredicate{"SecretWhenInCombat", std::string("in combat")}}};
    events["LONG_ONE"] = StoreEventPayload{{EventPayloadParam{"firstVeryLongParameterName", "string", false, {}},
                                            EventPayloadParam{"secondVeryLongParameterName", "number", true, {}},
                                            EventPayloadParam{"thirdName", "boolean", false, {}}},
                                           std::nullopt,
                                           {}};
    events["ONE_LONG"] = StoreEventPayload{
        {EventPayloadParam{"theOnlyParameterWithAnExtremelyLongNameThatGoesOnAndOnForever", "string", false, {}}},
        std::nullopt,
        {}};
    events["DESCRIBED"] = StoreEventPayload{{}, std::string("Just a description."), {}};
    // Indexing alone creates the key, so the type is known as an event type but has no names to
    // match.
    b.fields().event_types["EmptyFamily"];
    return b.build();
  }();
  return store;
}

// Ends in a newline, so a call can be appended directly as the next statement.
constexpr const char* kRegister = "---@param event FrameEvent\nlocal function Register(event) end\n";
// Leaves the function open: whoever appends a body must also append the closing `end`.
constexpr const char* kHandler =
    "---@param event FrameEvent\n---@param ... params<FrameEvent>\nlocal function OnEvent(event, ...)\n";

QuerySnippet events_snippet(const std::string& text, ir::AnalysisOptions options = {}) {
  return analyze_snippet(text, event_store(), std::move(options));
}

class EmbeddedEventsTest : public ::testing::Test {
 protected:
  // The query context outlives a single test, so a blank record is installed before and after each
  // one. Otherwise a flag such as secrets_ruled_out could leak into the next test.
  void SetUp() override { QueryContext::install(QueryContext{}); }
  void TearDown() override { QueryContext::install(QueryContext{}); }
};

TEST_F(EmbeddedEventsTest, EventArguments) {
  struct Case {
    const char* name;
    std::string snippet;
    const char* event;  // nullptr: none
  };
  // The cursor still counts as on the literal right after its closing quote. In the method call
  // the string is the first written argument and must match `event`, not the implicit self. The
  // generic case reaches FrameEvent through the constraint of E. Names must match exactly,
  // including case.
  const Case cases[] = {
      {"plain argument", std::string(kRegister) + "Register(\"UNIT_<|>HEALTH\")\n", "UNIT_HEALTH"},
      {"single quotes, cursor after the literal", std::string(kRegister) + "Register('PLAYER_LOGIN'<|>)\n",
       "PLAYER_LOGIN"},
      {"method call skips self",
       "local frame = {}\n---@param event FrameEvent\nfunction frame:Register(event) end\n"
       "frame:Register(\"PLAYER_<|>LOGIN\")\n",
       "PLAYER_LOGIN"},
      {"generic constrained to the event type",
       "---@generic E: FrameEvent\n---@param event E\nlocal function On(event) end\nOn(\"PLAYER_<|>LOGIN\")\n",
       "PLAYER_LOGIN"},
      {"unknown event", std::string(kRegister) + "Register(\"NOT_<|>AN_EVENT\")\n", nullptr},
      {"event names are case-sensitive", std::string(kRegister) + "Register(\"player_<|>login\")\n", nullptr},
      {"quotes only", std::string(kRegister) + "Register(\"<|>\")\n", nullptr},
      {"type without events", "---@param event EmptyFamily\nlocal function R(event) end\nR(\"PLAYER_<|>LOGIN\")\n",
       nullptr},
      {"not an event type", "---@param event string\nlocal function R(event) end\nR(\"PLAYER_<|>LOGIN\")\n",
       nullptr},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = events_snippet(c.snippet);
    const std::optional<EmbeddedEvent> found = event_argument_at(s.file, *s.tree, s.offset);
    if (!c.event) {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->event_name, c.event) << c.name;
    EXPECT_EQ(found->event_type, "FrameEvent") << c.name;
    // Compares addresses, not contents: the result points at the store's own entry, so it stays
    // valid only as long as that store does.
    EXPECT_EQ(found->payload, &event_store()->event_types.at("FrameEvent").at(c.event)) << c.name;
  }
}

TEST_F(EmbeddedEventsTest, ComparedEventNames) {
  struct Case {
    const char* name;
    const char* body;
    bool found;
  };
  // The literal may stand on either side of `==` or `~=`, also deep inside an `and` chain. An
  // ordering operator does not count, nor does a variable without the event type, nor a plain
  // assignment.
  const Case cases[] = {
      {"name == string", "  if event == \"PLAYER_<|>LOGIN\" then end\n", true},
      {"string ~= name", "  if \"PLAYER_<|>LOGIN\" ~= event then end\n", true},
      {"inside an and chain", "  if ... and event == \"PLAYER_<|>LOGIN\" then end\n", true},
      {"ordering comparison", "  if event < \"PLAYER_<|>LOGIN\" then end\n", false},
      {"another name", "  local other\n  if other == \"PLAYER_<|>LOGIN\" then end\n", false},
      {"not compared", "  local s = \"PLAYER_<|>LOGIN\"\n", false},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = events_snippet(std::string(kHandler) + c.body + "end\n");
    const std::optional<EmbeddedEvent> found = embedded_event_name_at(s.file, *s.tree, s.offset);
    EXPECT_EQ(found.has_value(), c.found) << c.name;
    if (found) {
      EXPECT_EQ(found->event_name, "PLAYER_LOGIN") << c.name;
      EXPECT_EQ(found->event_type, "FrameEvent") << c.name;
    }
  }
}

TEST_F(EmbeddedEventsTest, HoverTexts) {
  struct Case {
    const char* event;
    std::string text;
    std::optional<std::string> doc;
  };
  // An event without payload gets no arrow. A long list of several parameters breaks into one per
  // line, with a comma after all but the last. The secrecy section follows the description after a
  // blank line, predicates first, then parameters; `pair` is not named there.
  const Case cases[] = {
      {"PLAYER_LOGIN", "(event) PLAYER_LOGIN", std::nullopt},
      {"UNIT_HEALTH", "(event) UNIT_HEALTH \u2192 unitTarget: UnitToken", std::nullopt},
      {"DESCRIBED", "(event) DESCRIBED", std::string("Just a description.")},
      {"LONG_ONE",
       "(event) LONG_ONE \u2192\n  firstVeryLongParameterName: string,\n  secondVeryLongParameterName?: number,\n"
       "  thirdName: boolean",
       std::nullopt},
      // One parameter stays on one line however long.
      {"ONE_LONG", "(event) ONE_LONG \u2192 theOnlyParameterWithAnExtremelyLongNameThatGoesOnAndOnForever: string",
       std::nullopt},
      {"SECRET_THING", "(event) SECRET_THING \u2192\n  amount?: secret<number>|nil,\n  pair: secret<number, string>",
       std::string("Fires now and then.\n\n**Secrecy**\n- Payload may be secret: `SecretWhenInCombat` \u2014 in "
                   "combat\n- May be secret: `amount`")},
  };
  for (const Case& c : cases) {
    // The cursor sits between the last letter and the closing quote, which is still inside the
    // literal.
    const QuerySnippet s = events_snippet(std::string(kRegister) + "Register(\"" + c.event + "<|>\")\n");
    const std::optional<HoverResult> hover = event_hover_at(s.file, *s.tree, s.offset);
    ASSERT_TRUE(hover) << c.event;
    EXPECT_EQ(hover->text, c.text) << c.event;
    EXPECT_EQ(hover->docs, c.doc) << c.event;
  }
  // Through the comparison lookup when the literal is no argument.
  const QuerySnippet s = events_snippet(std::string(kHandler) + "  if event == \"UNIT_<|>HEALTH\" then end\nend\n");
  const std::optional<HoverResult> hover = event_hover_at(s.file, *s.tree, s.offset);
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->text, "(event) UNIT_HEALTH \u2192 unitTarget: UnitToken");
  // Offset 0 lies in the annotation comment, where there is no string to explain.
  EXPECT_FALSE(event_hover_at(s.file, *s.tree, 0));
}

// Where secret values cannot occur: no secrecy notes, and secret<T> is shown as T.
TEST_F(EmbeddedEventsTest, NoSecrecyWhereSecretsAreRuledOut) {
  const std::string snippet = std::string(kRegister) + "Register(\"SECRET_<|>THING\")\n";
  // Shorter without its wrappers: back on one line.
  const std::string plain = "(event) SECRET_THING \u2192 amount?: number?, pair: secret<number, string>";
  {
    // First way to rule secrets out: through the flavors of the file itself, with no change to the
    // query context.
    ir::AnalysisOptions classic;
    classic.file_flavors = core::FlavorSet::classic();
    classic.flavors = core::FlavorSet::classic();
    const QuerySnippet s = events_snippet(snippet, classic);
    const std::optional<HoverResult> hover = event_hover_at(s.file, *s.tree, s.offset);
    ASSERT_TRUE(hover);
    // On one line the wrapped form would take 80 characters and is broken up in HoverTexts;
    // without the wrapper on `amount` it takes 69 and fits. The secrecy notes vanish as a whole,
    // so only the description is left.
    EXPECT_EQ(hover->text, plain);
    EXPECT_EQ(hover->docs, "Fires now and then.");
  }
  {
    const QuerySnippet s = events_snippet(snippet);
    QueryContext ruled_out;
    ruled_out.secrets_ruled_out = true;
    // Second way: through the context. The swap installs the new record and hands back the
    // previous one, which the guard puts back at the end of the scope. The hover must leave the
    // caller's record as it found it, which the last check in this block tests.
    const QueryContextGuard caller(QueryContext::swap(ruled_out));
    const std::optional<HoverResult> hover = event_hover_at(s.file, *s.tree, s.offset);
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->text, plain);
    EXPECT_EQ(hover->docs, "Fires now and then.");
    // The caller's record is back.
    EXPECT_TRUE(secrets_ruled_out());
  }
  EXPECT_FALSE(secrets_ruled_out());
}

TEST_F(EmbeddedEventsTest, SecretWrappersComeOffOneLevel) {
  const QuerySnippet s = events_snippet("local x = 1\n");
  struct Case {
    const char* text;
    const char* shown;
  };
  // Only the outermost wrapper comes off, and only when it holds a single type: the nested case
  // keeps its inner `secret<number>`. A remaining `|nil` is written as a question mark.
  const Case cases[] = {
      {"secret<number>", "number"},
      {"secret<number>|nil", "number?"},
      {"secret<secret<number>>", "secret<number>"},
      {"secret<number, string>", "secret<number, string>"},
      {"string", "string"},
  };
  QueryContext ruled_out;
  ruled_out.secrets_ruled_out = true;
  {
    const QueryContextGuard guard(QueryContext::swap(ruled_out));
    // The same table runs twice: here against the shown text, and after the guard's scope against
    // the original text.
    for (const Case& c : cases) EXPECT_EQ(event_param_type_text(s.file, c.text), c.shown) << c.text;
  }
  // Where secrets apply, every text is shown as written.
  for (const Case& c : cases) EXPECT_EQ(event_param_type_text(s.file, c.text), c.text) << c.text;
}

TEST_F(EmbeddedEventsTest, RecordIsBackAfterAStop) {
  const QuerySnippet s = events_snippet(std::string(kRegister) + "Register(\"UNIT_<|>HEALTH\")\n");
  // The lambda has no return statement, so its result type must be spelled out; it would otherwise
  // be deduced as void. The exception is thrown after the hover has finished and comes back as a
  // failed result instead of leaving the call.
  const auto result = platform::run_guarded("hover", [&]() -> int {
    const std::optional<HoverResult> hover = event_hover_at(s.file, *s.tree, s.offset);
    EXPECT_TRUE(hover);
    throw std::runtime_error("after the hover");
  });
  EXPECT_FALSE(result.ok());
  // Neither the hover nor the stop may leave anything behind: both the context pointer and the
  // flag must read as in a blank record.
  EXPECT_FALSE(QueryContext::current().secret_context);
  EXPECT_FALSE(secrets_ruled_out());
}

// Offsets at the ends of the text or past it, and an empty or broken file, answer nothing.
TEST_F(EmbeddedEventsTest, BadOffsetsAnswerNothing) {
  // A complete call without a final newline, an empty file, and a call that lacks its closing
  // parenthesis.
  for (const std::string& text : {std::string(kRegister) + "Register(\"UNIT_HEALTH\")", std::string(),
                                  std::string(kRegister) + "Register(\"UNIT_HEALTH\""}) {
    const QuerySnippet s = events_snippet(text);
    const auto size = static_cast<TextSize>(text.size());
    // The offset equal to the size is left out on purpose of the rule above: in the third text it
    // falls right after the closing quote, where a lookup does answer. For the empty text the list
    // starts at 0 and 1, so it is still covered past its end.
    for (const TextSize offset : {TextSize(0), size + 1, size + 100, TextSize(1) << 30}) {
      EXPECT_FALSE(event_argument_at(s.file, *s.tree, offset)) << offset;
      EXPECT_FALSE(embedded_event_name_at(s.file, *s.tree, offset)) << offset;
      EXPECT_FALSE(event_hover_at(s.file, *s.tree, offset)) << offset;
    }
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
