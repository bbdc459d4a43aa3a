// Failure payload text.
#include "engine/config/failure_payload.hpp"

#include <string_view>

namespace orvane::engine::config {

std::string failure_payload_text(const std::exception_ptr& payload) {
  if (!payload) return "unknown panic";
  try {
    std::rethrow_exception(payload);
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? std::string(s) : std::string("unknown panic");
  } catch (std::string_view s) {
    return std::string(s);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown panic";
  }
}

}  // namespace orvane::engine::config
