// The position-encoding flag.
#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {

namespace {
// constexpr-constructed: no static destructor, safe to read from any thread at exit.
constinit WriteOnceFlag g_utf8_positions;
}  // namespace

bool utf8_positions() { return g_utf8_positions.get(); }
bool set_utf8_positions(bool utf8) { return g_utf8_positions.set(utf8); }

}  // namespace orvane::server::lsp
