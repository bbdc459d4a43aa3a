// Control bytes of plug-in text escaped as \xNN, with and without line feeds kept.
#include <gtest/gtest.h>

#include "server/plugins/sandbox/log_text.hpp"

namespace orvane::server::plugins {
namespace {

TEST(LogText, EscapesControlBytesButTab) {
  EXPECT_EQ(escape_control_bytes_in_line("ok-code\tx"), "ok-code\tx");
  EXPECT_EQ(escape_control_bytes_in_line("a\nb\x1b[31m\x7f"), "a\\x0ab\\x1b[31m\\x7f");
  EXPECT_EQ(escape_control_bytes_in_line("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(escape_control_bytes("a\nb\r"), "a\nb\\x0d");
}

}  // namespace
}  // namespace orvane::server::plugins
