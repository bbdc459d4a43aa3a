// Message extraction for the failure guard and every other place that contains a failure.
#include "platform/guard.hpp"

namespace orvane::platform {

namespace {

std::string text_or_unknown(std::string_view text) {
  return text.empty() ? std::string("unknown panic") : std::string(text);
}

}  // namespace

std::string exception_message(const std::exception_ptr& payload) {
  // std::rethrow_exception needs a non-null pointer, and current_exception_message passes null
  // when no exception is being handled.
  if (!payload) return "unknown panic";
  try {
    // Rethrowing gives the handlers below the payload's type. InvariantError derives from
    // std::exception, so its handler must stay first to be reached.
    std::rethrow_exception(payload);
  } catch (const InvariantError& e) {
    return text_or_unknown(e.message());
  } catch (const std::exception& e) {
    const char* what = e.what();
    return text_or_unknown(what ? what : "");
  } catch (const std::string& s) {
    return text_or_unknown(s);
  } catch (const char* s) {
    // A thrown null pointer becomes "" because a string_view cannot be built from null.
    return text_or_unknown(s ? s : "");
  } catch (std::string_view s) {
    return text_or_unknown(s);
  } catch (...) {
    return "unknown panic";
  }
}

std::string current_exception_message() { return exception_message(std::current_exception()); }

}  // namespace orvane::platform
