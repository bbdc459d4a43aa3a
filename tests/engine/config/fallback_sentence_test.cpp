// Which settings a broken configuration file leaves in effect, in words.
#include "engine/config/fallback_sentence.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::config {
namespace {

namespace fs = std::filesystem;

// Sets only the path and the load error. The message "bad" and the default range are filler that
// none of the expected sentences repeats, so the wording depends on the path, the fallback and the
// roots.
ConfigReport broken(fs::path path, ConfigFallback fallback) {
  ConfigReport report;
  report.path = std::move(path);
  report.load_error = ConfigLoadError{"bad", {}, std::move(fallback)};
  return report;
}

TEST(ConfigFallbackSentence, NamesTheSettingsInEffect) {
  struct Case {
    const char* name;
    ConfigReport report;
    std::vector<fs::path> roots;
    // Empty means that no sentence at all is expected, which differs from an empty string.
    std::optional<std::string> sentence;
  };
  // The folder is named relative to the first root in the list that contains it. With roots
  // /other, /ws/A and /ws, a file in /ws/A is at its own root and gives "the workspace", not "A".
  // /ws2 merely starts with the same letters as /ws, so it is shown in full.
  const std::vector<Case> cases = {
      {"loaded", ConfigReport{"/ws/.orvanerc.json", "{}", {}, {}, std::nullopt}, {"/ws"}, std::nullopt},
      {"last loaded", broken("/ws/A/.orvanerc.json", ConfigFallback::last_loaded()), {"/ws"},
       "Until it's fixed, the settings last loaded from it stay in effect."},
      {"defaults at the root", broken("/ws/.orvanerc.json", ConfigFallback::defaults()), {"/ws"},
       "Until it's fixed, files in the workspace use the default settings."},
      {"defaults below the root", broken("/ws/A/B/.orvanerc.json", ConfigFallback::defaults()), {"/ws"},
       "Until it's fixed, files in A/B use the default settings."},
      {"enclosing root", broken("/ws/A/.orvanerc.json", ConfigFallback::enclosing("/ws")), {"/ws"},
       "Until it's fixed, files in A use .orvanerc.json instead."},
      {"enclosing folder below the root", broken("/ws/A/B/.orvanerc.json", ConfigFallback::enclosing("/ws/A")),
       {"/ws"}, "Until it's fixed, files in A/B use A/.orvanerc.json instead."},
      {"first containing root", broken("/ws/A/.orvanerc.json", ConfigFallback::defaults()), {"/other", "/ws/A", "/ws"},
       "Until it's fixed, files in the workspace use the default settings."},
      {"outside every root", broken("/ws2/.orvanerc.json", ConfigFallback::defaults()), {"/ws"},
       "Until it's fixed, files in /ws2 use the default settings."},
      {"invalid UTF-8 shown replaced", broken("/ws/\xFF/.orvanerc.json", ConfigFallback::defaults()), {"/ws"},
       "Until it's fixed, files in \xEF\xBF\xBD use the default settings."},
  };
  for (const Case& c : cases) {
    // The sentences are much alike, so a failure also prints the case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(config_fallback_sentence(c.report, c.roots), c.sentence);
  }
}

}  // namespace
}  // namespace orvane::engine::config
