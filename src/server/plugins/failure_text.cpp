// The cut of failure texts.
#include "server/plugins/failure_text.hpp"

#include <fmt/format.h>

namespace orvane::server::plugins {

std::string failure_text(std::string_view text) {
  if (text.size() <= kMaxFailureTextBytes) return std::string(text);
  std::size_t cut = kMaxFailureTextBytes;
  // Back off over continuation bytes, at most the three a character can have past its lead:
  // text that is no UTF-8 at all still gets a cut near the limit.
  for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step) --cut;
  return fmt::format("{}\xE2\x80\xA6 [{} more bytes]", text.substr(0, cut), text.size() - cut);
}

}  // namespace orvane::server::plugins
