// The wiki category listing: sequential pages per category, each request on the
// retry schedule, a bad answer counted as a transient failure.
#include "stub_gen/sources/wiki_function_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <set>
#include <variant>

#include "platform/log.hpp"
#include "stub_gen/sources/http_agent.hpp"
#include "stub_gen/sources/http_fetch.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

namespace {

constexpr std::array<std::string_view, 4> WIKI_FUNCTION_CATEGORIES = {
    "Category:API_functions", "Category:API_functions/Removed", "Category:API_functions/deprecated",
    "Category:API_functions/Noflavor"};

struct ListingPage {
  std::vector<std::string> titles;
  std::optional<std::string> next_token;
};

std::string string_member_or_empty(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A page of the listing, or the problem with the answer.
std::variant<ListingPage, std::string> read_listing_page(const std::string& body) {
  nlohmann::json answer;
  try {
    answer = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& error) {
    return std::string("invalid JSON: ") + error.what();
  }
  if (answer.is_object()) {
    const auto error = answer.find("error");
    if (error != answer.end()) {
      const nlohmann::json& detail = *error;
      const bool object = detail.is_object();
      return fmt::format("API error {}: {}", object ? string_member_or_empty(detail, "code") : "",
                         object ? string_member_or_empty(detail, "info") : "");
    }
  }
  const nlohmann::json* members = nullptr;
  if (answer.is_object()) {
    const auto query = answer.find("query");
    if (query != answer.end() && query->is_object()) {
      const auto list = query->find("categorymembers");
      if (list != query->end() && list->is_array()) members = &*list;
    }
  }
  if (members == nullptr) return std::string("response has no categorymembers list");
  ListingPage page;
  for (const nlohmann::json& member : *members) {
    if (!member.is_object()) continue;
    const auto title = member.find("title");
    if (title != member.end() && title->is_string()) page.titles.push_back(title->get<std::string>());
  }
  const auto next = answer.find("continue");
  if (next != answer.end() && next->is_object()) {
    const auto token = next->find("cmcontinue");
    if (token != next->end() && token->is_string()) page.next_token = token->get<std::string>();
  }
  return page;
}

// One listing page on the retry schedule: the page, or the category's failure message.
std::variant<ListingPage, std::string> fetch_listing_page(std::string_view category, const std::string& url,
                                                          const HttpSettings& settings) {
  for (int tried = 1;; ++tried) {
    FetchResult fetched = http_fetch(url, std::nullopt, settings);
    std::string message;
    if (fetch_ok(fetched)) {
      std::variant<ListingPage, std::string> page = read_listing_page(std::get<std::string>(fetched));
      if (page.index() == 0) return page;
      message = url + ": " + std::get<std::string>(page);
    } else {
      FetchError& error = std::get<FetchError>(fetched);
      if (error.kind == FetchErrorKind::Permanent) return fmt::format("{}: {}", category, error.message);
      message = std::move(error.message);
    }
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
    std::set<std::string> used_tokens;
    const std::string first_url = sources.wiki_base_url +
                                  "/api.php?action=query&list=categorymembers&cmtitle=" +
                                  percent_encode_query(category) + "&cmlimit=500&format=json";
    for (int page_count = 0;; ++page_count) {
      if (page_count == WIKI_LISTING_MAX_PAGES) return platform::fail(fmt::format("{}: listing does not end", category));
      const std::string url = token ? first_url + "&cmcontinue=" + percent_encode_query(*token) : first_url;
      std::variant<ListingPage, std::string> page = fetch_listing_page(category, url, settings);
      if (page.index() == 1) return platform::fail(std::get<std::string>(std::move(page)));
      ListingPage& listing = std::get<ListingPage>(page);
      for (const std::string& title : listing.titles) {
        if (title.size() < 4 || !(title.starts_with("API ") || title.starts_with("API:"))) continue;
        std::string name = title.substr(4);
        std::replace(name.begin(), name.end(), ' ', '_');
        names.push_back(std::move(name));
        ++count;
      }
      if (!listing.next_token) break;
      // A server that hands a token out again would keep the listing going for ever.
      if (!used_tokens.insert(*listing.next_token).second) {
        return platform::fail(fmt::format("{}: listing does not end", category));
      }
      token = std::move(listing.next_token);
    }
    platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  {}: {} functions", category, count);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Discovered {} unique function names from wiki categories",
                     names.size());
  return names;
}

}  // namespace orvane::stub_gen
