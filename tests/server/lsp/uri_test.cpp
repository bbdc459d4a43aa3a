// File URIs and host paths: round trips, canonical text, percent-encoding, bad input.
#include "server/lsp/uri.hpp"

#include <gtest/gtest.h>

namespace orvane::server::lsp {
namespace {

// Runs tables of inputs through the conversions between host paths and file URIs, the canonical
// spelling of a URI, the rewrite of URIs inside JSON and the lookup of a URI's file name.
// Conversions that cannot succeed give nullopt rather than an exception. Host paths are absolute
// with forward slashes, and a Windows path keeps a slash before its drive, as in
// "/C:/Users/me/x.lua".
TEST(Uri, HostPathsRoundTrip) {
  struct Case {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/home/u/a.lua", "file:///home/u/a.lua"},
      {"/home/u/x y.lua", "file:///home/u/x%20y.lua"},
      {"/home/u/100%.lua", "file:///home/u/100%25.lua"},
      {"/home/u/\xC3\xA9t\xC3\xA9.lua", "file:///home/u/%C3%A9t%C3%A9.lua"},
      {"/w/a#b?c[d].lua", "file:///w/a%23b%3Fc%5Bd%5D.lua"},
      {"/w/a:b@c.lua", "file:///w/a:b@c.lua"},
      {"/w/back\\slash.lua", "file:///w/back%5Cslash.lua"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both directions are checked, so a character that one side escapes and the other does not
    // decode shows up.
    EXPECT_EQ(path_to_file_uri(c.path), c.uri);
    EXPECT_EQ(uri_to_file_path(c.uri), c.path);
  }
}

TEST(Uri, PathsAreNormalisedOnTheWayIn) {
  EXPECT_EQ(path_to_file_uri("/a/./b/../x y.lua"), "file:///a/x%20y.lua");
  EXPECT_EQ(path_to_file_uri("//a///b/"), "file:///a/b");
  // A ".." above the root is dropped instead of failing.
  EXPECT_EQ(path_to_file_uri("/a/../../b.lua"), "file:///b.lua");
  // A drive segment is text and stays: ".." never removes it.
  EXPECT_EQ(path_to_file_uri("/c:/a/../../b.lua"), "file:///C:/b.lua");
  // Refused are empty and relative paths, paths that come down to the bare root, and bytes that
  // are not UTF-8.
  for (const char* bad : {"", "x.lua", "./x.lua", "/", "/..", "/a\xFF"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(path_to_file_uri(bad), std::nullopt);
  }
}

TEST(Uri, UriToPath) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///c%3A/Users/me/x.lua", "/C:/Users/me/x.lua"},
      {"FILE:///home/me/x.lua", "/home/me/x.lua"},
      {"file://localhost/home/x.lua", "/home/x.lua"},
      {"file:///home/dir/", "/home/dir"},
      {"file:///home/a%2Fb.lua", "/home/a/b.lua"},
      {"file:///home/x.lua?query#frag", "/home/x.lua"},
      {"file:/home/x.lua", "/home/x.lua"},
      {"file:///a/%2e%2E/b.lua", "/b.lua"},
      {"file:///a/100%zz.lua", "/a/100%zz.lua"},
      {"file:///", std::nullopt},
      {"file://server/share/x.lua", std::nullopt},
      {"file:///home/%FF.lua", std::nullopt},
      // A decoded NUL would cut the path short and name another file.
      {"file:///home/u/outside.txt%00.lua", std::nullopt},
      {"file:///home/%00/x.lua", std::nullopt},
      {"file:///home/u%00", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"https://example.com/x.lua", std::nullopt},
      {"not a uri", std::nullopt},
      {"", std::nullopt},
      {"file://bad host/x", std::nullopt},
  };
  // Escaped dots count as dots, so "/a/%2e%2E/b.lua" climbs to "/b.lua", and %2F becomes a
  // separator. A malformed escape such as %zz stays as text. The host may be empty or localhost;
  // "server" has no host path here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(uri_to_file_path(c.uri), c.path);
  }
}

TEST(Uri, CanonicalText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"file:///c%3A/x.lua", "file:///C:/x.lua"},
      {"file:///c|/x.lua", "file:///C:/x.lua"},
      {"file:///C:", "file:///C:/"},
      {"file:///C:/a%20b.lua", "file:///C:/a%20b.lua"},
      {"file://SERVER/share/x.lua", "file://server/share/x.lua"},
      {"file://server", "file://server/"},
      {"file://0x7F.1/x", "file://127.0.0.1/x"},
      {"file://[::1]/x", "file://[::1]/x"},
      {"file:///home/x%7e.lua", "file:///home/x~.lua"},
      {"file:///home/a b.lua", "file:///home/a%20b.lua"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(canonical_uri_text(c.in), c.out);
  }
  // Five numeric parts cannot form an IPv4 address, so the text is refused rather than kept as it
  // was.
  EXPECT_EQ(canonical_uri_text("file://256.0.0.0.1/x"), std::nullopt);
}

TEST(Uri, NormalizeRewritesOnlyUriKeysAtAnyDepth) {
  auto params = nlohmann::json::parse(R"({
    "textDocument": {"uri": "file:///c%3A/x.lua?q=1"},
    "changes": [{"uri": "file://SERVER/share/y.lua"}, {"uri": 5}],
    "rootUri": "untitled:foo",
    "other": "file:///c%3A/z.lua",
    "deep": [[{"newUri": "file:///home/u/./a.lua"}]]
  })");
  // The key decides, not the value: "uri", "rootUri" and "newUri" are looked at, while "other"
  // keeps its file URI untouched. The query goes too, so "?q=1" is gone afterwards.
  normalize_uris_in_json(params);
  EXPECT_EQ(params["textDocument"]["uri"], "file:///C:/x.lua");
  EXPECT_EQ(params["changes"][0]["uri"], "file://server/share/y.lua");
  // A value that is not a string is passed over.
  EXPECT_EQ(params["changes"][1]["uri"], 5);
  EXPECT_EQ(params["rootUri"], "untitled:foo");
  EXPECT_EQ(params["other"], "file:///c%3A/z.lua");
  EXPECT_EQ(params["deep"][0][0]["newUri"], "file:///home/u/a.lua");
}

TEST(Uri, NormalizeSurvivesDeepNesting) {
  nlohmann::json v = nlohmann::json::object();
  nlohmann::json* cur = &v;
  // cur steps into the object just added, so building the value needs no recursion.
  for (int i = 0; i < 100000; ++i) cur = &((*cur)["a"] = nlohmann::json::object());
  (*cur)["uri"] = "file:///c%3a/x";
  // A rewrite that called itself once per level could run out of stack at 100000 levels.
  normalize_uris_in_json(v);
  cur = &v;
  for (int i = 0; i < 100000; ++i) cur = &(*cur)["a"];
  EXPECT_EQ((*cur)["uri"], "file:///C:/x");
  // Taking the value apart iteratively keeps the destructor off the deep path.
  std::vector<nlohmann::json> parts;
  parts.push_back(std::move(v));
  while (!parts.empty()) {
    nlohmann::json j = std::move(parts.back());
    parts.pop_back();
    // Moving the child out leaves only an emptied value behind, so j is shallow when it is
    // destroyed.
    if (j.is_object() && j.contains("a")) parts.push_back(std::move(j["a"]));
  }
}

TEST(Uri, FileName) {
  EXPECT_EQ(uri_file_name("file:///home/u/.orvanerc.json"), ".orvanerc.json");
  // The byte %FF is not valid UTF-8 and becomes U+FFFD in a name, while uri_to_file_path refuses
  // such a URI.
  EXPECT_EQ(uri_file_name("file:///home/u/%FF.lua"), "\xEF\xBF\xBD.lua");
  EXPECT_EQ(uri_file_name("file:///"), std::nullopt);
  EXPECT_EQ(uri_file_name("untitled:x"), std::nullopt);
}

}  // namespace
}  // namespace orvane::server::lsp
