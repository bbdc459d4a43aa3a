// Fuzz target: the pattern engine never crashes or hangs, and where the interpreter's own string
// functions can be asked (patterns under 150 bytes, subjects up to 4096 bytes, calls the engine
// finished inside the instruction limit) it gives their values or their error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/plugins/pattern/lua_reference.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace {

using orvane::server::plugins::is_limit_outcome;
using orvane::server::plugins::LuaReference;
using orvane::server::plugins::PatternCall;
using orvane::server::plugins::quoted_bytes;
using orvane::server::plugins::RunLimits;
using orvane::server::plugins::TimeLimit;

constexpr char kFieldSeparator = '\xff';

// The first byte picks the function (bits 0-1), plain (bit 2) and the start position or maximum
// (bits 3-7); the rest is subject, pattern and replacement, split at 0xff bytes.
PatternCall call_from_bytes(std::string_view data) {
  PatternCall call;
  const auto head = static_cast<unsigned char>(data[0]);
  call.function = static_cast<PatternCall::Function>(head & 3);
  call.plain = (head & 4) != 0;
  call.init = static_cast<std::int64_t>(head >> 3) - 16;
  if (call.function == PatternCall::Function::gsub && (head & 0x80) != 0) call.max = ((head >> 3) & 15) - 2;
  std::string_view rest = data.substr(1);
  std::string* fields[] = {&call.subject, &call.pattern};
  for (std::string* field : fields) {
    const std::size_t cut = rest.find(kFieldSeparator);
    *field = std::string(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  call.replacement = std::string(rest);
  return call;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static RunLimits limits(TimeLimit{3600, 0});
  static LuaReference lua;
  const PatternCall call = call_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  limits.reset();
  const std::string ours = orvane::server::plugins::engine_outcome(call, limits);
  if (call.pattern.size() >= 150 || call.subject.size() > 4096 || is_limit_outcome(ours)) return 0;
  const std::string theirs = lua.outcome(call);
  if (ours != theirs) {
    std::fprintf(stderr, "function %d subject %s pattern %s init %lld replacement %s\n  engine:      %s\n  interpreter: %s\n",
                 static_cast<int>(call.function), quoted_bytes(call.subject).c_str(), quoted_bytes(call.pattern).c_str(),
                 static_cast<long long>(call.init), quoted_bytes(call.replacement).c_str(), ours.c_str(), theirs.c_str());
    std::abort();
  }
  return 0;
}
