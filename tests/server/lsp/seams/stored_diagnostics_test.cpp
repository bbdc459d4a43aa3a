// The packed diagnostic lists read back as exactly the JSON they were made from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "server/lsp/seams/stored_diagnostics.hpp"

namespace orvane::server::lsp {
namespace {

Range range_of(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return Range{Position{a, b}, Position{c, d}};
}

// Same value and the same text: what a client would receive.
void expect_round_trip(const Json& records) {
  const Json back = StoredDiagnostics(records).to_json();
  EXPECT_EQ(back, records);
  EXPECT_EQ(back.dump(), records.dump());
}

TEST(StoredDiagnostics, ListsOfTheServersOwnRecordsReadBackUnchanged) {
  ProtocolDiagnostic plain;
  plain.range = range_of(3, 4, 3, 9);
  plain.severity = 2;
  plain.code = "undefined-global";
  plain.message = "Undefined global `Foo`.";

  ProtocolDiagnostic full = plain;
  full.range = range_of(70000, 1U << 20U, 4000000000U, 0);
  full.severity = 4;
  full.code.reset();
  full.message = "Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x90\x8D \"quoted\"\n\ttabbed";
  full.related = {{"file:///w/a%20b.lua", range_of(1, 2, 3, 4), "declared here"},
                  {"file:///w/c.lua", range_of(0, 0, 0, 0), ""}};
  full.tags = {1, 2};

  ProtocolDiagnostic empty_message;
  empty_message.range = range_of(0, 0, 0, 0);
  empty_message.code = "";

  const std::vector<Json> lists = {
      Json::array(),
      Json(std::vector<ProtocolDiagnostic>{plain}),
      Json(std::vector<ProtocolDiagnostic>{plain, full, empty_message, plain}),
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.dump());
    expect_round_trip(list);
  }
}

TEST(StoredDiagnostics, UnusualShapesAndExtraFieldsReadBackUnchanged) {
  const Json base = Json(ProtocolDiagnostic{range_of(1, 2, 3, 4), 1, "c", "m", {}, {}});
  auto with = [&](const std::string& key, Json value) {
    Json record = base;
    record[key] = std::move(value);
    return record;
  };
  auto without = [&](const std::string& key) {
    Json record = base;
    record.erase(key);
    return record;
  };
  const std::vector<Json> records = {
      with("data", {{"fix", {"a", 1, nullptr, 2.5, true}}, {"nested", {{"x", -3}}}}),
      with("codeDescription", {{"href", "https://example.org/c"}}),
      with("code", 42),
      with("source", "other"),
      with("source", nullptr),
      with("severity", -1),
      with("severity", 1.5),
      with("tags", Json::array()),
      with("tags", {-1, 2}),
      with("tags", {std::uint64_t{3}}),
      with("relatedInformation", Json::array()),
      with("relatedInformation", {{{"location", {{"uri", "file:///x.lua"}}}, {"message", "no range"}}}),
      with("range", {{"start", {{"line", 1}, {"character", 2}}}, {"end", {{"line", 3}}}}),
      with("range", {{"start", {{"line", -1}, {"character", 2}}}, {"end", {{"line", 3}, {"character", 4}}}}),
      with("message", Json::array({"two", "parts"})),
      without("range"),
      without("message"),
      without("severity"),
      without("source"),
      Json::object(),
      Json("not a record"),
      Json(nullptr),
      Json::array({1, 2}),
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.dump());
    expect_round_trip(Json::array({record}));
  }
  // All of them in one list: each record is read exactly to its own end.
  expect_round_trip(Json(records));
}

TEST(StoredDiagnostics, ValuesThatAreNotListsAndTheEmptyList) {
  for (const Json& value : {Json(nullptr), Json::object(), Json("text"), Json(7)}) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(StoredDiagnostics(value).to_json(), value);
  }
  EXPECT_EQ(StoredDiagnostics().to_json(), Json::array());
  EXPECT_TRUE(StoredDiagnostics(Json::array()).empty_list());
  EXPECT_EQ(StoredDiagnostics(Json::array()), StoredDiagnostics());
  EXPECT_FALSE(StoredDiagnostics(Json(nullptr)).empty_list());
}

TEST(StoredDiagnostics, PacksTheUsualRecordsFarSmallerThanTheirText) {
  ProtocolDiagnostic d{range_of(120, 4, 120, 17), 2, "undefined-field", "Undefined field `x`.", {}, {}};
  const Json list(std::vector<ProtocolDiagnostic>(20, d));
  const StoredDiagnostics stored(list);
  // The keys and the source are not stored: well under half of the compact text.
  EXPECT_LT(stored.byte_size() * 2, list.dump().size());
  EXPECT_EQ(stored.to_json(), list);
}

}  // namespace
}  // namespace orvane::server::lsp
