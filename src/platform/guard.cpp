// Message extraction for the failure guard.
#include "platform/guard.hpp"

#include <new>

namespace orvane::platform {

std::string current_exception_message() {
  try {
    throw;
  } catch (const InvariantError& e) {
    return e.message().empty() ? std::string("unknown panic") : e.message();
  } catch (const std::exception& e) {
    const char* what = e.what();
    return (what && *what) ? std::string(what) : std::string("unknown panic");
  } catch (const std::string& s) {
    return s.empty() ? std::string("unknown panic") : s;
  } catch (const char* s) {
    return (s && *s) ? std::string(s) : std::string("unknown panic");
  } catch (...) {
    return "unknown panic";
  }
}

}  // namespace orvane::platform
