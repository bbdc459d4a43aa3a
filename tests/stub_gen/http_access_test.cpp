// The HTTP layer against a loopback server of the test's own: the sorting of every
// failure, the body checks, redirects, the retry schedule with its warn lines, and
// the pure pieces (percent encoding, the export check, the origin).
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stub_gen/sources/http_fetch.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/percent_encode.hpp"
#include "stub_gen/sources/stub_sources.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"
#include "stub_source_stand_ins/test_certificates.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

using namespace std::chrono_literals;
using stand_ins::HttpReply;
using stand_ins::LoopbackHttpServer;

// The reply has no extra headers, compression or stalls set; tests that need them change the
// fields of the returned value.
HttpReply reply_of(int status, std::string body = {}) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// Small limits and a sleeper that only records.
struct QuickSettings {
  // The waits are listed in the order the retry code asked for them, and they pile up across calls
  // until a test clears them.
  std::vector<std::chrono::seconds> waits;
  HttpSettings settings;
  QuickSettings() {
    // Both limits must stay well below the 3 second stalls used further down, or a stalled reply
    // would finish in time and count as a success.
    settings.body_limit = 300ms;
    settings.head_limit = 300ms;
    // The lambda holds a pointer to this object, so a copied or moved QuickSettings would still
    // record into the one it came from. The tests keep it as a local variable and pass on only its
    // settings. Nothing sleeps, so the full schedule of 5, 15 and 45 seconds takes no real time.
    settings.sleeper = [this](std::chrono::seconds wait) { waits.push_back(wait); };
  }
};

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a line feed; taking the end of the text instead keeps it from being
    // lost and lets the loop end.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(PercentEncodeQuery, KeepsUnreservedBytesAndEncodesEveryOther) {
  // Encoding works on bytes, not characters, so the two UTF-8 bytes of one accented letter give
  // two escapes. Hex digits are upper case. A plus sign has to be escaped, because form decoding
  // reads a bare one as a space.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
      {"x+y\n/", "x%2By%0A%2F"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(percent_encode_query(text), encoded) << text;
  // The fields keep the order they are given in. Only the & and = that join them stay bare, so the
  // ones inside a value cannot split it.
  EXPECT_EQ(encode_form_body({{"pages", "API Foo\nAPI:Bar&1"}, {"curonly", "1"}}),
            "pages=API%20Foo%0AAPI%3ABar%261&curonly=1");
}

TEST(CheckWikiExportComplete, AcceptsAClosingTagBeforeTrailingSpaceAndReportsTheWholeLength) {
  const std::string complete = "<mediawiki>x</mediawiki>\n\n";
  ASSERT_TRUE(check_wiki_export_complete(complete).ok());
  EXPECT_EQ(check_wiki_export_complete(complete).value(), complete);  // line feeds kept
  EXPECT_TRUE(check_wiki_export_complete("</mediawiki>").ok());
  // The last text does contain the closing tag, but other text follows it, and only white space
  // may.
  const std::vector<std::string> cut = {"</mediawiki", "<mediawiki><page>", "", "</mediawiki>x\n"};
  for (const std::string& text : cut) {
    const auto result = check_wiki_export_complete(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.failure().message,
              "wiki export cut short after " + std::to_string(text.size()) + " bytes (no closing </mediawiki>)");
  }
}

TEST(ClassifyCurlCode, NetworkTimeProtocolDecodingAndStallsAreTransient) {
  // Transient means that the retry functions try again, and permanent ends the attempt at once. An
  // unknown host may resolve later and is retried, but an unknown proxy is not. Certificate, size
  // and write errors would come back the same way, so they are permanent.
  const std::vector<std::pair<CURLcode, FetchErrorKind>> cases = {
      {CURLE_COULDNT_RESOLVE_HOST, FetchErrorKind::Transient},
      {CURLE_COULDNT_CONNECT, FetchErrorKind::Transient},
      {CURLE_OPERATION_TIMEDOUT, FetchErrorKind::Transient},
      {CURLE_SEND_ERROR, FetchErrorKind::Transient},
      {CURLE_RECV_ERROR, FetchErrorKind::Transient},
      {CURLE_GOT_NOTHING, FetchErrorKind::Transient},
      {CURLE_PARTIAL_FILE, FetchErrorKind::Transient},
      {CURLE_WEIRD_SERVER_REPLY, FetchErrorKind::Transient},
      {CURLE_BAD_CONTENT_ENCODING, FetchErrorKind::Transient},
      {CURLE_ABORTED_BY_CALLBACK, FetchErrorKind::Transient},
      {CURLE_URL_MALFORMAT, FetchErrorKind::Permanent},
      {CURLE_UNSUPPORTED_PROTOCOL, FetchErrorKind::Permanent},
      {CURLE_TOO_MANY_REDIRECTS, FetchErrorKind::Permanent},
      {CURLE_PEER_FAILED_VERIFICATION, FetchErrorKind::Permanent},
      {CURLE_SSL_CONNECT_ERROR, FetchErrorKind::Permanent},
      {CURLE_SSL_CACERT_BADFILE, FetchErrorKind::Permanent},
      {CURLE_FILESIZE_EXCEEDED, FetchErrorKind::Permanent},
      {CURLE_WRITE_ERROR, FetchErrorKind::Permanent},
      {CURLE_COULDNT_RESOLVE_PROXY, FetchErrorKind::Permanent},
      {CURLE_OUT_OF_MEMORY, FetchErrorKind::Permanent},
  };
  for (const auto& [code, kind] : cases) EXPECT_EQ(classify_curl_code(code), kind) << curl_easy_strerror(code);
  // 408 and 429 are the two client errors worth a retry; the other 4xx codes checked here are
  // permanent. The server range is covered up to 599.
  for (long status : {408L, 429L, 500L, 503L, 599L}) EXPECT_EQ(classify_http_status(status), FetchErrorKind::Transient);
  for (long status : {400L, 401L, 403L, 404L, 410L}) EXPECT_EQ(classify_http_status(status), FetchErrorKind::Permanent);
}

TEST(LoopbackOrigin, AcceptsOnlyHttpToALoopbackHostAndPort) {
  for (const char* good : {"http://127.0.0.1:8080", "http://127.1.2.3:1", "http://[::1]:65535", "http://localhost:9"}) {
    EXPECT_TRUE(read_loopback_origin(good).ok()) << good;
  }
  // Each entry breaks one rule: the host, the scheme, a path (even a single slash), a missing
  // port, a port outside 1 to 65535, an address part above 255, a loopback address that is merely
  // the start of a longer host name, user information, a query, or no text at all.
  for (const char* bad : {"http://example.com:80", "https://127.0.0.1:1", "http://127.0.0.1:1/", "http://127.0.0.1:1/x",
                          "http://127.0.0.1", "http://127.0.0.1:0", "http://127.0.0.1:65536", "http://127.0.0.256:1",
                          "http://127.0.0.1.example.com:1", "http://user@127.0.0.1:1", "http://127.0.0.1:1?x", ""}) {
    const auto result = read_loopback_origin(bad);
    ASSERT_FALSE(result.ok()) << bad;
    EXPECT_EQ(result.failure().message, std::string("ORVANE_LS_REGEN_HTTP_ORIGIN must be a loopback http origin: ") + bad);
  }
  // Only the scheme and host are swapped. The path is kept as it is, with its placeholders still
  // unfilled, so the swap can come before they are filled in.
  EXPECT_EQ(address_under_origin(RESOURCE_URL_TEMPLATE, "http://127.0.0.1:5"),
            "http://127.0.0.1:5/Ketho/BlizzardInterfaceResources/{commit}/Resources/{file}");
  // An address without a path gives the bare origin, with no slash added, so paths appended later
  // do not start with two.
  EXPECT_EQ(address_under_origin(WIKI_BASE_URL, "http://127.0.0.1:5"), "http://127.0.0.1:5");
  EXPECT_EQ(address_under_origin("https://h.example/a?b=c", "http://[::1]:7"), "http://[::1]:7/a?b=c");
  // The port is part of the result when the address names one.
  EXPECT_EQ(address_host("http://127.0.0.1:5/x"), "127.0.0.1:5");
  EXPECT_EQ(address_host(GAME_DATA_BASE_URL), "wago.tools");
}

struct FetchCase {
  const char* name;
  HttpReply reply;
  std::optional<FetchErrorKind> kind;  // nothing: the body is expected
  // When a failure case leaves this empty, as closed_early does, only the kind and the leading
  // address are compared, because the rest of the message is not fixed.
  std::string expected;                // the body, or the message's description
};

TEST(HttpFetch, SortsEveryResponseShape) {
  // The expected body is the 5000 decoded characters, so the fetch has to unpack the reply itself.
  HttpReply gzip = reply_of(200, std::string(5000, 'z'));
  gzip.gzip = true;
  HttpReply chunked = reply_of(200, "one two three four");
  chunked.chunk_bytes = 4;
  // The headers arrive and then nothing does, so the failure has to come from the limit on the
  // body and not from the one on the head. The 3 second pause is ten times the 300 ms limit.
  HttpReply stall_after_head = reply_of(200, "late");
  stall_after_head.stall_at = 0;
  stall_after_head.stall_for = 3s;
  HttpReply stall_mid_body = reply_of(200, "half and half");
  // Four bytes arrive before the pause, which shows that some early progress does not switch the
  // limit off.
  stall_mid_body.stall_at = 4;
  stall_mid_body.stall_for = 3s;
  // The connection closes after 3 of the 12 bytes. A short body must not pass for a complete one.
  HttpReply closed_early = reply_of(200, "cut off here");
  closed_early.close_at = 3;
  HttpReply foreign_redirect = reply_of(302);
  foreign_redirect.headers = {{"Location", "http://example.com/x"}};
  HttpReply body_404 = reply_of(404, "a page the generator must not read");
  // The two UTF-8 cases differ on purpose. The bytes E2 82 begin a three-byte character that the
  // body's end cuts off, so a retry may bring the rest. FF can never occur in UTF-8, so a retry
  // would not help. Both are reported at byte 2, counted from zero after "ab".
  std::vector<FetchCase> cases = {
      {"empty", reply_of(200), std::nullopt, ""},
      {"text", reply_of(200, "caf\xC3\xA9"), std::nullopt, "caf\xC3\xA9"},
      {"gzip", gzip, std::nullopt, std::string(5000, 'z')},
      {"chunked", chunked, std::nullopt, "one two three four"},
      {"s404", body_404, FetchErrorKind::Permanent, "http status: 404"},
      {"s410", reply_of(410), FetchErrorKind::Permanent, "http status: 410"},
      {"s400", reply_of(400), FetchErrorKind::Permanent, "http status: 400"},
      {"s401", reply_of(401), FetchErrorKind::Permanent, "http status: 401"},
      {"s403", reply_of(403), FetchErrorKind::Permanent, "http status: 403"},
      {"s408", reply_of(408), FetchErrorKind::Transient, "http status: 408"},
      {"s429", reply_of(429), FetchErrorKind::Transient, "http status: 429"},
      {"s500", reply_of(500), FetchErrorKind::Transient, "http status: 500"},
      {"s503", reply_of(503), FetchErrorKind::Transient, "http status: 503"},
      {"cut_utf8", reply_of(200, "ab\xE2\x82"), FetchErrorKind::Transient,
       "body cut short inside a UTF-8 character at byte 2"},
      {"bad_utf8", reply_of(200, "ab\xFF" "cd"), FetchErrorKind::Permanent, "invalid UTF-8 byte 0xFF at byte 2"},
      {"stall_after_head", stall_after_head, FetchErrorKind::Transient,
       "no progress for 300 ms while receiving the response body"},
      {"stall_mid_body", stall_mid_body, FetchErrorKind::Transient,
       "no progress for 300 ms while receiving the response body"},
      {"closed_early", closed_early, FetchErrorKind::Transient, ""},
      {"foreign_redirect", foreign_redirect, FetchErrorKind::Permanent, "redirect to http://example.com/x refused"},
  };
  LoopbackHttpServer server;
  QuickSettings quick;
  // Each case is served under its own name, so the address in a message shows which case it came
  // from.
  for (FetchCase& each : cases) server.route(std::string("/") + each.name, each.reply);
  for (const FetchCase& each : cases) {
    const std::string url = server.url(std::string("/") + each.name);
    const FetchResult result = http_fetch(url, std::nullopt, quick.settings);
    if (!each.kind) {
      ASSERT_TRUE(fetch_ok(result)) << each.name << ": " << std::get<FetchError>(result).message;
      // An empty body with status 200 is a success, not an error.
      EXPECT_EQ(std::get<std::string>(result), each.expected) << each.name;
      continue;
    }
    ASSERT_FALSE(fetch_ok(result)) << each.name;
    const FetchError& error = std::get<FetchError>(result);
    EXPECT_EQ(error.kind, *each.kind) << each.name << ": " << error.message;
    // Every failure message starts with the address that was asked for, followed by a colon. For
    // the refused redirect this is the first address, not its target.
    EXPECT_EQ(error.message.rfind(url + ": ", 0), 0u) << error.message;
    if (!each.expected.empty()) {
      EXPECT_EQ(error.message, url + ": " + each.expected) << each.name;
    }
  }
  // Only the foreign redirect's own hop reached the server.
  for (const auto& request : server.requests()) EXPECT_NE(request.target, "/x");
}

TEST(HttpFetch, BodiesPastTheCapAreRefusedWhetherCompressedOrNot) {
  LoopbackHttpServer server;
  QuickSettings quick;
  // The cap applies to the decoded body: 5000 letters shrink to far fewer bytes when compressed
  // and would slip under a limit on the wire size.
  quick.settings.body_cap = 1000;
  HttpReply zipped = reply_of(200, std::string(5000, 'a'));
  zipped.gzip = true;  // a few dozen bytes on the wire
  HttpReply chunked = reply_of(200, std::string(1001, 'b'));
  chunked.chunk_bytes = 100;  // no length announced ahead
  server.route("/plain", reply_of(200, std::string(1001, 'c')));
  server.route("/zipped", zipped);
  server.route("/chunked", chunked);
  // Exactly 1000 bytes pass and 1001 do not, so the cap itself is still allowed.
  server.route("/exact", reply_of(200, std::string(1000, 'd')));
  for (const char* target : {"/plain", "/zipped", "/chunked"}) {
    const FetchResult result = http_fetch(server.url(target), std::nullopt, quick.settings);
    ASSERT_FALSE(fetch_ok(result)) << target;
    EXPECT_EQ(std::get<FetchError>(result).kind, FetchErrorKind::Permanent);
    EXPECT_EQ(std::get<FetchError>(result).message,
              server.url(target) + ": response body over the limit of 1000 bytes");
  }
  EXPECT_TRUE(fetch_ok(http_fetch(server.url("/exact"), std::nullopt, quick.settings)));
}

TEST(HttpFetch, FollowsTenRedirectsAndRefusesTheEleventh) {
  LoopbackHttpServer server;
  // The two chains sit on either side of the limit, ten hops and eleven, so an error of one in the
  // count fails one of them.
  server.redirect_chain("/ten", 10, reply_of(200, "arrived"));
  server.redirect_chain("/eleven", 11, reply_of(200, "too far"));
  // No settings are passed here, so the limit of ten comes from the defaults.
  const FetchResult ten = http_fetch(server.url("/ten"));
  ASSERT_TRUE(fetch_ok(ten)) << std::get<FetchError>(ten).message;
  EXPECT_EQ(std::get<std::string>(ten), "arrived");
  const FetchResult eleven = http_fetch(server.url("/eleven"));
  ASSERT_FALSE(fetch_ok(eleven));
  EXPECT_EQ(std::get<FetchError>(eleven).kind, FetchErrorKind::Permanent);
  EXPECT_EQ(std::get<FetchError>(eleven).message, server.url("/eleven") + ": too many redirects (more than 10)");
}

TEST(HttpFetch, RefusedConnectionIsTransientAndPlainHttpElsewhereIsRefusedUnsent) {
  int closed_port = 0;
  {
    LoopbackHttpServer gone;
    // The server picks a port and is destroyed at the end of this block. The number is then very
    // likely one that nobody listens on, so connecting to it is refused.
    closed_port = gone.port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + "/x";
  const FetchResult refused = http_fetch(url);
  ASSERT_FALSE(fetch_ok(refused));
  EXPECT_EQ(std::get<FetchError>(refused).kind, FetchErrorKind::Transient) << std::get<FetchError>(refused).message;

  // Unencrypted HTTP is allowed to loopback hosts only. This address is turned down for its scheme
  // and host, so the test needs no network.
  const FetchResult plain = http_fetch("http://example.com/x");
  ASSERT_FALSE(fetch_ok(plain));
  EXPECT_EQ(std::get<FetchError>(plain).kind, FetchErrorKind::Permanent);
  const FetchResult malformed = http_fetch("not a url");
  ASSERT_FALSE(fetch_ok(malformed));
  // The input is repeated as it was given, although it is not an address.
  EXPECT_EQ(std::get<FetchError>(malformed).message, "not a url: malformed URL");
}

TEST(HttpFetch, PostSendsExactlyTheFormBodyAndOneContentTypeAndEveryRequestTheUserAgent) {
  LoopbackHttpServer server;
  server.route("/form", reply_of(200, "ok"));
  const std::string body = encode_form_body({{"pages", "API A\nAPI B"}, {"curonly", "1"}});
  // The request takes a view of the body and not a string of its own, so body has to outlive the
  // call. Passing a body is what makes the request a POST; without one it is a GET.
  ASSERT_TRUE(fetch_ok(http_fetch(server.url("/form"), std::string_view(body))));
  ASSERT_TRUE(fetch_ok(http_fetch(server.url("/form"))));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  // The server sees the encoded text byte for byte, so the body is not encoded a second time on
  // its way.
  EXPECT_EQ(requests[0].body, "pages=API%20A%0AAPI%20B&curonly=1");
  EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
  // libcurl can add an Expect: 100-continue header to a POST on its own and then wait for the
  // server's answer; the test makes sure none is sent.
  EXPECT_EQ(requests[0].header("expect"), std::nullopt);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].header("content-type"), std::nullopt);
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("user-agent"), "orvane-ls-stub-generator/1.0");
    // Only gzip is offered, so a server should not answer with another compression.
    EXPECT_EQ(request.header("accept-encoding"), "gzip");
  }
}

TEST(HttpRetry, AnsweredAtOnceLogsNothingAndWaitsForNothing) {
  LoopbackHttpServer server;
  server.route("/ok", reply_of(200, "body"));
  QuickSettings quick;
  testing::internal::CaptureStderr();
  // The capture has to start before the request and end right after it, so that the empty log
  // covers this call alone.
  const auto result = http_get_with_retry(server.url("/ok"), quick.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), "body");
  EXPECT_EQ(log, "");
  EXPECT_TRUE(quick.waits.empty());
}

TEST(HttpRetry, FourTransientFailuresGiveThreeAnnouncedWaitsThenTheCount) {
  LoopbackHttpServer server;
  server.route("/busy", reply_of(503));
  QuickSettings quick;
  testing::internal::CaptureStderr();
  const auto result = http_get_with_retry(server.url("/busy"), quick.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string message = server.url("/busy") + ": http status: 503";
  ASSERT_FALSE(result.ok());
  // The count is added only when the attempts are used up. The warning lines below carry the same
  // message without it.
  EXPECT_EQ(result.failure().message, message + " (tried 4 times)");
  // Four attempts have three gaps between them, so there is no wait after the last one. The sum
  // would be 65 seconds with a real sleeper.
  EXPECT_EQ(quick.waits, (std::vector<std::chrono::seconds>{5s, 15s, 45s}));
  const std::string prefix = "[WARN  orvane_stub_gen::stub_gen::sources] " + message + " \xE2\x80\x94 retrying in ";
  EXPECT_EQ(lines_with(log, "retrying"), (std::vector<std::string>{prefix + "5s", prefix + "15s", prefix + "45s"}));
  // The requests the server saw confirm that every attempt went out and that the count in the
  // message is not just text.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(HttpRetry, PermanentFailureEndsAfterOneAttemptWithoutAWarnLine) {
  LoopbackHttpServer server;
  server.route("/gone", reply_of(404));
  QuickSettings quick;
  testing::internal::CaptureStderr();
  const auto get = http_get_with_retry(server.url("/gone"), quick.settings);
  const auto post = http_post_form_with_retry(server.url("/gone"), {{"a", "b"}}, quick.settings);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(get.ok());
  ASSERT_FALSE(post.ok());
  // The message has no "tried" suffix, because a permanent failure ends the first attempt without
  // touching the schedule.
  EXPECT_EQ(get.failure().message, server.url("/gone") + ": http status: 404");
  EXPECT_EQ(post.failure().message, server.url("/gone") + ": http status: 404");
  EXPECT_EQ(log, "");
  EXPECT_TRUE(quick.waits.empty());
  // One request belongs to the GET and one to the POST; a retry of either would raise the number.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(HttpRetry, ExportPostRetriesCutShortBodies) {
  LoopbackHttpServer server;
  // The list is served one reply per request. Both have status 200, so only the missing closing
  // tag can tell the retry code that the first is incomplete, and that counts as transient.
  server.route("/export", std::vector<HttpReply>{reply_of(200, "<mediawiki><page>"), reply_of(200, "<mediawiki></mediawiki>\n")});
  server.route("/cut", reply_of(200, "<mediawiki>"));
  QuickSettings quick;
  testing::internal::CaptureStderr();
  const auto second = http_post_form_with_retry(server.url("/export"), {{"curonly", "1"}}, quick.settings);
  const std::string first_log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(second.ok()) << second.failure().message;
  EXPECT_EQ(second.value(), "<mediawiki></mediawiki>\n");
  // One cut-off reply costs one wait, the first of the schedule.
  EXPECT_EQ(quick.waits, (std::vector<std::chrono::seconds>{5s}));
  EXPECT_EQ(lines_with(first_log, "retrying").size(), 1u);

  // The recorder only appends, so the 5 seconds from the first half would otherwise be counted
  // with the second.
  quick.waits.clear();
  testing::internal::CaptureStderr();
  const auto cut = http_post_form_with_retry(server.url("/cut"), {{"curonly", "1"}}, quick.settings);
  const std::string cut_log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(cut.ok());
  // The size is that of the last body received, 11 bytes for the bare opening tag. The text of the
  // export check sits between the address and the number of tries.
  EXPECT_EQ(cut.failure().message,
            server.url("/cut") + ": wiki export cut short after 11 bytes (no closing </mediawiki>) (tried 4 times)");
  EXPECT_EQ(lines_with(cut_log, "retrying").size(), 3u);
  EXPECT_EQ(quick.waits.size(), 3u);
}

TEST(HttpFetch, TlsTrustsTheBuiltInSetPlusTheGivenAuthorityAndChecksTheHost) {
  test::TempDir dir;
  const stand_ins::TestCertificates certificates = stand_ins::make_test_certificates(dir.path() / "certs");
  // The certificate varies while the private key stays the same, so a refusal comes from the
  // certificate presented. The lambda refers to certificates, which therefore has to stay alive
  // while it is in use.
  const auto serve = [&](const std::filesystem::path& certificate) {
    auto server = std::make_unique<LoopbackHttpServer>(
        stand_ins::LoopbackTls{certificate.string(), certificates.server_key.string()});
    server->route("/x", reply_of(200, "secret"));
    return server;
  };
  HttpSettings trusting;
  // The test authority is added to the built-in set for this settings object only; calls with
  // default settings are not affected.
  trusting.extra_ca_pem = certificates.authority_pem;

  const auto good = serve(certificates.server_certificate);
  const FetchResult accepted = http_fetch(good->url("/x"), std::nullopt, trusting);
  ASSERT_TRUE(fetch_ok(accepted)) << std::get<FetchError>(accepted).message;
  EXPECT_EQ(std::get<std::string>(accepted), "secret");
  // The built-in set alone does not know the test authority.
  const FetchResult unknown = http_fetch(good->url("/x"));
  ASSERT_FALSE(fetch_ok(unknown));
  // A certificate that cannot be verified is permanent: a retry would meet the same one.
  EXPECT_EQ(std::get<FetchError>(unknown).kind, FetchErrorKind::Permanent) << std::get<FetchError>(unknown).message;

  // The extra authority is in use here as well, so it must not weaken the other checks. The first
  // certificate is signed by itself, and the second is issued for a different host.
  for (const auto& certificate : {certificates.self_signed_certificate, certificates.other_host_certificate}) {
    const auto bad = serve(certificate);
    const FetchResult refused = http_fetch(bad->url("/x"), std::nullopt, trusting);
    ASSERT_FALSE(fetch_ok(refused)) << certificate;
    EXPECT_EQ(std::get<FetchError>(refused).kind, FetchErrorKind::Permanent) << std::get<FetchError>(refused).message;
    // The TLS handshake fails before any HTTP is sent, so the server must not have seen a request.
    EXPECT_TRUE(bad->requests().empty()) << certificate;
  }

  // An https server may not send the request on to plain http, not even on loopback.
  LoopbackHttpServer plain;
  plain.route("/y", reply_of(200, "downgraded"));
  HttpReply downgrade = reply_of(302);
  // The target is a loopback address that a direct fetch over plain HTTP would be allowed to
  // reach. The refusal therefore comes from the step down from https and not from the host.
  downgrade.headers = {{"Location", plain.url("/y")}};
  good->route("/down", downgrade);
  const FetchResult downgraded = http_fetch(good->url("/down"), std::nullopt, trusting);
  ASSERT_FALSE(fetch_ok(downgraded));
  EXPECT_EQ(std::get<FetchError>(downgraded).kind, FetchErrorKind::Permanent);
  // The error alone could also appear after the request was made; the empty list shows that the
  // second hop was not sent.
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
}  // namespace orvane::stub_gen
