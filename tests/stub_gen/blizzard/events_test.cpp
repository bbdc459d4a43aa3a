// Event names from Event.lua and RegisterEvent calls, and BlizzardEvents.lua.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/blizzard/events.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

// Feeds small Lua texts to the two event name readers and hand-built API docs to the stub writer,
// then compares the whole result. The readers return a NameSet, so a wrongly accepted line shows
// up as an extra name and a dropped one as a gap. The writer test joins documented events, with
// their payloads, and bare names passed beside them.
TEST(FrameEventAliasNames, OnlyHyphensComeOffBeforeTheBar) {
  // The second alias header does not end the collection, so _OTHER_ALIAS counts too. A blank
  // between hyphens and bar, a lower-case name or a leading digit drops the line.
  const char* text =
      "---@alias FrameEvent\n"
      "---|\"PLAYER_LOGIN\"\r\n"
      "---| \"ADDON_LOADED\" # comment\n"
      "--- | \"SPACED_BAR\"\n"
      "---| \"lower_case\"\n"
      "---| \"9DIGIT\"\n"
      "|\"NO_HYPHENS\"\n"
      "---@alias Other\n"
      "---| \"_OTHER_ALIAS\"";
  EXPECT_EQ(parse_frame_event_alias_names(text), (NameSet{"ADDON_LOADED", "NO_HYPHENS", "PLAYER_LOGIN", "_OTHER_ALIAS"}));
}

TEST(RegisterEventNames, LiteralNamesOfEveryCloneInterface) {
  test::TempDir dir;
  dir.write("retail/Interface/A.lua",
            "self:RegisterEvent(\"PLAYER_LOGIN\")\nRegisterUnitEvent( \"UNIT_HEALTH\", \"player\")\n"
            "f:RegisterEvent(eventName)\nf:RegisterEvent('SINGLE_QUOTED')\nMyRegisterEvent(\"SUFFIX_MATCH\")\n");
  dir.write("classic/Interface/deep/B.lua", "frame:RegisterEvent(\"CLASSIC_ONLY\")");
  // The \xff byte makes this file invalid UTF-8, and the name in it is absent from the result.
  dir.write("classic/Interface/C.lua", "\xff RegisterEvent(\"NOT_UTF8\")");
  dir.write("classic/Other/D.lua", "RegisterEvent(\"OUTSIDE_INTERFACE\")");
  dir.write("noui/x.lua", "RegisterEvent(\"NO_INTERFACE\")");
  // A clone without an Interface folder and a path that does not exist add no names and do not
  // stop the harvest.
  EXPECT_EQ(harvest_register_event_names({dir.path() / "retail", dir.path() / "classic", dir.path() / "noui",
                                          dir.path() / "missing"}),
            (NameSet{"CLASSIC_ONLY", "PLAYER_LOGIN", "SUFFIX_MATCH", "UNIT_HEALTH"}));
}

TEST(BlizzardEventsStub, WorkedExampleAndCounts) {
  ApiField unit;
  unit.Name = "unitTarget";
  unit.Type = "cstring";
  ApiField retry;
  retry.Name = "isRetry";
  retry.Type = "bool";
  retry.Nilable = true;
  ApiDocs docs;
  // EXAMPLE_EVENT comes first here, yet the stub must start with A_EMPTY: the output is ordered by
  // name.
  docs.events = {ApiEvent{"EXAMPLE_EVENT", {unit, retry}, {}}, ApiEvent{"A_EMPTY", {}, {}}};
  testing::internal::CaptureStderr();
  // EXAMPLE_EVENT is in both inputs but is written once, with its payload, so the log counts 2 + 1
  // = 3.
  std::string text = write_blizzard_events_stub(docs, {}, {"EXAMPLE_EVENT", "EXAMPLE_OTHER_EVENT"});
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text,
            "---@meta _\n"
            "-- WoW event payload annotations (auto-generated from Blizzard_APIDocumentationGenerated)\n"
            "\n"
            "---[Documentation](https://warcraft.wiki.gg/wiki/A_EMPTY)\n"
            "---@event FrameEvent \"A_EMPTY\"\n"
            "\n"
            "---[Documentation](https://warcraft.wiki.gg/wiki/EXAMPLE_EVENT)\n"
            "---@event FrameEvent \"EXAMPLE_EVENT\"\n"
            "---@param unitTarget string\n"
            "---@param isRetry? boolean\n"
            "\n"
            "---[Documentation](https://warcraft.wiki.gg/wiki/EXAMPLE_OTHER_EVENT)\n"
            "---@event FrameEvent \"EXAMPLE_OTHER_EVENT\"\n"
            "\n");
  EXPECT_NE(log.find("  BlizzardEvents: 2 documented + 1 FrameXML-only (no payload) = 3 events generated"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace orvane::stub_gen
