// The wiki category listing: sequential pages per category, each request on the
// retry schedule, a bad answer counted as a transient failure.
#include "stub_gen/sources/wiki_function_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>
#include <variant>

#include "engine/config/report/json_cursor.hpp"
#include "platform/log.hpp"
#include "stub_gen/sources/http_agent.hpp"
#include "stub_gen/sources/http_fetch.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/json_members.hpp"
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

namespace {

// Collects function names from a fixed set of wiki categories, one category after the other. For
// each, pages are requested until an answer carries no continuation token; each body is parsed in
// one pass into a ListingAnswer, which is then judged to be a page or a problem. Problems in the
// answer share the retry loop with transient network failures. Names from all categories go into
// one list that is sorted and stripped of repeats at the end, and the first failure ends the whole
// call without a partial list.
constexpr std::array<std::string_view, 4> WIKI_FUNCTION_CATEGORIES = {
    "Category:API_functions", "Category:API_functions/Removed", "Category:API_functions/deprecated",
    "Category:API_functions/Noflavor"};

struct ListingPage {
  std::vector<std::string> titles;
  std::optional<std::string> next_token;
};

// What a listing answer says. A key given twice counts as its last occurrence.
struct ListingAnswer {
  // Kept apart from the texts below, because an error may come without a code or info and must
  // still count.
  bool has_error = false;
  std::optional<std::string> error_code;
  std::optional<std::string> error_info;
  // Tells a category with no members, which is a valid page, from an answer that has no list at
  // all.
  bool has_members = false;
  ListingPage page;
};

void read_listing_members(engine::config::json::Cursor& cursor, ListingAnswer& answer) {
  // A repeated list replaces the earlier one instead of adding to it.
  answer.page.titles.clear();
  answer.has_members = json_each_element(cursor, [&] {
    // Declared anew for each element, so a member without a string title adds nothing and cannot
    // pick up the title of the one before.
    std::optional<std::string> title;
    json_each_member(cursor, [&](std::string_view key) {
      if (key == "title") {
        title = json_string_or_skip(cursor);
      } else {
        cursor.skip_value(true);
      }
    });
    if (title) answer.page.titles.push_back(std::move(*title));
  });
}

void read_listing_answer(engine::config::json::Cursor& cursor, ListingAnswer& answer) {
  json_each_member(cursor, [&](std::string_view key) {
    if (key == "error") {
      answer.has_error = true;
      answer.error_code.reset();
      answer.error_info.reset();
      json_each_member(cursor, [&](std::string_view detail) {
        if (detail == "code") {
          answer.error_code = json_string_or_skip(cursor);
        } else if (detail == "info") {
          answer.error_info = json_string_or_skip(cursor);
        } else {
          cursor.skip_value(true);
        }
      });
    } else if (key == "query") {
      // A second "query" discards what the first one gave, even when it has no list of its own.
      answer.has_members = false;
      answer.page.titles.clear();
      json_each_member(cursor, [&](std::string_view list) {
        if (list == "categorymembers") {
          read_listing_members(cursor, answer);
        } else {
          cursor.skip_value(true);
        }
      });
    } else if (key == "continue") {
      // Cleared for the same reason: a token from an earlier "continue" must not survive a later
      // one that has none.
      answer.page.next_token.reset();
      json_each_member(cursor, [&](std::string_view member) {
        if (member == "cmcontinue") {
          answer.page.next_token = json_string_or_skip(cursor);
        } else {
          cursor.skip_value(true);
        }
      });
    } else {
      cursor.skip_value(true);
    }
  });
  cursor.end_text();
}

// A page of the listing, or the problem with the answer.
std::variant<ListingPage, std::string> read_listing_page(const std::string& body) {
  engine::config::json::Cursor cursor(body);
  ListingAnswer answer;
  try {
    // Fills answer while reading, so after a throw it may be half filled; the catch returns only
    // the message and drops it.
    read_listing_answer(cursor, answer);
  } catch (engine::config::json::ReaderFailure& failure) {
    cursor.fix_position(failure);
    return "invalid JSON: " + failure.error.display();
  }
  // Checked before the list, so an answer with both an error and members is a problem, not a page.
  if (answer.has_error) {
    return fmt::format("API error {}: {}", answer.error_code.value_or(""), answer.error_info.value_or(""));
  }
  if (!answer.has_members) return std::string("response has no categorymembers list");
  return std::move(answer.page);
}

// One listing page on the retry schedule: the page, or the category's failure message.
std::variant<ListingPage, std::string> fetch_listing_page(std::string_view category, const std::string& url,
                                                          const HttpSettings& settings) {
  // The loop has no condition of its own and is left only through the returns: a page, a permanent
  // failure, or the last attempt used up.
  for (int tried = 1;; ++tried) {
    FetchResult fetched = http_fetch(url, std::nullopt, settings);
    std::string message;
    if (fetch_ok(fetched)) {
      std::variant<ListingPage, std::string> page = read_listing_page(std::get<std::string>(fetched));
      if (page.index() == 0) return page;
      // An answer that arrived but cannot be used joins the retry path here; the URL is added
      // because the parse problem does not name it.
      message = url + ": " + std::get<std::string>(page);
    } else {
      FetchError& error = std::get<FetchError>(fetched);
      // Another attempt would not help with a permanent failure, so it returns without waiting and
      // without the count of tries.
      if (error.kind == FetchErrorKind::Permanent) return fmt::format("{}: {}", category, error.message);
      message = std::move(error.message);
    }
    // Tested before the wait, so there is no pause after the last attempt. It also bounds the
    // index below: retry_waits needs at least HTTP_ATTEMPTS - 1 entries, and the first wait, after
    // try 1, is entry 0.
    if (tried == HTTP_ATTEMPTS) return fmt::format("{}: {} (tried {} times)", category, message, tried);
    const std::chrono::seconds wait = settings.retry_waits[static_cast<std::size_t>(tried - 1)];
    log_http_retry(message, wait);
    http_retry_wait(settings, wait);
  }
}

}  // namespace

platform::Result<WikiFunctionNames> wiki_function_names(const StubSources& sources, const HttpSettings& settings) {
  http_agent();
  WikiFunctionNames names;
  for (std::string_view category : WIKI_FUNCTION_CATEGORIES) {
    std::size_t count = 0;
    std::optional<std::string> token;
    // Tokens are remembered per category, so the same token in two categories is no repeat.
    std::set<std::string> used_tokens;
    const std::string first_url = sources.wiki_base_url +
                                  "/api.php?action=query&list=categorymembers&cmtitle=" +
                                  percent_encode_query(category) + "&cmlimit=500&format=json";
    // The limit is tested before each fetch, so up to WIKI_LISTING_MAX_PAGES pages are read, and a
    // listing that ends exactly on the last of them still succeeds through the break below.
    for (int page_count = 0;; ++page_count) {
      if (page_count == WIKI_LISTING_MAX_PAGES) return platform::fail(fmt::format("{}: listing does not end", category));
      // The token is added to the first URL, not the previous one, so old tokens do not pile up.
      // It is encoded because it comes from the server and could hold characters such as "&".
      const std::string url = token ? first_url + "&cmcontinue=" + percent_encode_query(*token) : first_url;
      std::variant<ListingPage, std::string> page = fetch_listing_page(category, url, settings);
      if (page.index() == 1) return platform::fail(std::get<std::string>(std::move(page)));
      ListingPage& listing = std::get<ListingPage>(page);
      for (const std::string& title : listing.titles) {
        // Titles with neither prefix are passed over and not counted.
        if (title.size() < 4 || !(title.starts_with("API ") || title.starts_with("API:"))) continue;
        std::string name = title.substr(4);
        // Turns a page title into a name: "API Foo Bar" loses its first four characters and
        // becomes "Foo_Bar".
        std::replace(name.begin(), name.end(), ' ', '_');
        names.push_back(std::move(name));
        ++count;
      }
      if (!listing.next_token) break;
      // A server that hands a token out again would keep the listing going for ever.
      if (!used_tokens.insert(*listing.next_token).second) {
        return platform::fail(fmt::format("{}: listing does not end", category));
      }
      // Moved only after the set above has taken its own copy; the other way round, the set would
      // store an emptied string.
      token = std::move(listing.next_token);
    }
    platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  {}: {} functions", category, count);
  }
  std::sort(names.begin(), names.end());
  // unique drops only neighbouring repeats, hence the sort before it. A function listed in two
  // categories counts in both category log lines but once in the total.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Discovered {} unique function names from wiki categories",
                     names.size());
  return names;
}

}  // namespace orvane::stub_gen
