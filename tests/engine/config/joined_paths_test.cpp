// XML include entries and path-list settings joined onto their folder.
#include <gtest/gtest.h>

#include "engine/config/joined_paths.hpp"

namespace orvane::engine::config {
namespace {

std::vector<std::string> texts(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.native());
  return out;
}

TEST(XmlIncludePath, Cases) {
  struct Case {
    const char* folder;
    const char* entry;
    const char* expected;
  };
  const Case cases[] = {
      {"ui/frames", "..\\common\\util.lua", "ui/common/util.lua"},
      {"ui", "./x.lua", "ui/x.lua"},
      // Joined as written: no leading "." and no "..".
      {"ui", "sub/x.lua", "ui/sub/x.lua"},
      {"ui", "sub/./x.lua", "ui/sub/./x.lua"},
      {"ui", "/abs/x.lua", "/abs/x.lua"},
      // Directly in the working folder: parent components that cannot be resolved stay.
      {"", "../../x.lua", "../../x.lua"},
      {"", "./x.lua", "x.lua"},
      {"/w", "../../x.lua", "/x.lua"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(xml_include_path({c.entry}, c.folder)), std::vector<std::string>{c.expected})
        << c.folder << " + " << c.entry;
  }
}

TEST(ConfigRelativePath, JoinsAndTidiesWithoutResolvingParents) {
  EXPECT_EQ(texts(config_relative_path({"lib/../x", "lib/./x", "a//b", "/abs/lib", "./lib"}, "/w/root")),
            (std::vector<std::string>{"/w/root/lib/../x", "/w/root/lib/x", "/w/root/a/b", "/abs/lib",
                                      "/w/root/lib"}));
  // Backslashes are not separators here.
  EXPECT_EQ(texts(config_relative_path({"a\\b"}, "r")), std::vector<std::string>{"r/a\\b"});
  EXPECT_EQ(texts(config_relative_path({"./lib"}, "")), std::vector<std::string>{"./lib"});
}

}  // namespace
}  // namespace orvane::engine::config
