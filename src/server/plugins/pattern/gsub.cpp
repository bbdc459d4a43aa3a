// substitute_pattern: the loop over matches, the replacement rules and the bounded result.
#include "server/plugins/pattern/gsub.hpp"

#include <algorithm>

#include "server/plugins/pattern/matcher.hpp"

namespace orvane::server::plugins {

PatternResult<CaptureValue> GsubMatch::first() const {
  try {
    return ms_.capture_value(0, s_, e_);
  } catch (PatternFault& fault) {
    return std::move(fault.error);
  }
}

PatternResult<std::vector<CaptureValue>> GsubMatch::all() const {
  try {
    return ms_.capture_values(s_, e_);
  } catch (PatternFault& fault) {
    return std::move(fault.error);
  }
}

namespace {

// The result under construction: every append checks the cap and reports each growth.
class GsubOutput {
 public:
  GsubOutput(MatchState& ms, GsubCallbacks& callbacks) : ms_(ms), callbacks_(callbacks) {}

  void append_run(std::string_view bytes) {
    ms_.step_bytes(bytes.size());
    make_room(bytes.size());
    text_.append(bytes);
  }
  void append_byte(char byte) {
    make_room(1);
    text_.push_back(byte);
  }
  std::string take() { return std::move(text_); }

 private:
  void make_room(std::size_t more) {
    if (more > kGsubResultCap - text_.size()) throw PatternFault{LuaError::memory("not enough memory")};
    const std::size_t needed = text_.size() + more;
    if (needed <= capacity_) return;
    const std::size_t doubled = capacity_ > kGsubResultCap / 2 ? kGsubResultCap : std::max<std::size_t>(capacity_ * 2, 64);
    const std::size_t next = std::min(std::max(needed, doubled), kGsubResultCap);
    if (auto refused = callbacks_.result_grows(capacity_, next)) throw PatternFault{std::move(*refused)};
    text_.reserve(next);
    capacity_ = next;
  }

  MatchState& ms_;
  GsubCallbacks& callbacks_;
  std::string text_;
  std::size_t capacity_ = 0;
};

void append_capture(GsubOutput& out, const MatchState& ms, const CaptureValue& value) {
  if (value.kind == CaptureValue::Kind::position) {
    out.append_run(std::to_string(value.position()));
  } else {
    out.append_run(std::string_view(ms.src_init + value.start, value.length));
  }
}

// A replacement string, element by element: `%0` the match, `%1`-`%9` a capture, `%` and any
// other byte that byte, and a `%` at the very end a zero byte.
void append_replacement_text(GsubOutput& out, MatchState& ms, std::string_view text, const char* s, const char* e) {
  for (std::size_t i = 0; i < text.size(); i++) {
    ms.step();
    const char c = text[i];
    if (c != '%') {
      out.append_byte(c);
      continue;
    }
    i++;
    const char next = i < text.size() ? text[i] : '\0';
    if (next < '0' || next > '9') {
      out.append_byte(next);
    } else if (next == '0') {
      out.append_run(std::string_view(s, static_cast<std::size_t>(e - s)));
    } else {
      append_capture(out, ms, ms.capture_value(next - '1', s, e));
    }
  }
}

void append_match_value(GsubOutput& out, MatchState& ms, const GsubRequest& request, GsubCallbacks& callbacks,
                        const char* s, const char* e) {
  if (request.replacement_text) {
    append_replacement_text(out, ms, *request.replacement_text, s, e);
    return;
  }
  GsubValue value = callbacks.value_for_match(GsubMatch(ms, s, e));
  if (auto* error = std::get_if<LuaError>(&value)) throw PatternFault{std::move(*error)};
  if (auto* text = std::get_if<std::string>(&value)) {
    out.append_run(*text);
    return;
  }
  out.append_run(std::string_view(s, static_cast<std::size_t>(e - s)));
}

std::int64_t substitution_limit(const GsubRequest& request) {
  if (!request.max_substitutions) return static_cast<std::int64_t>(request.subject.size()) + 1;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*request.max_substitutions)));
}

}  // namespace

PatternResult<GsubResult> substitute_pattern(const GsubRequest& request_in, RunLimits& limits,
                                             GsubCallbacks& callbacks) {
  GsubRequest request = request_in;
  if (request.subject.data() == nullptr) request.subject = std::string_view("", 0);
  if (request.pattern.data() == nullptr) request.pattern = std::string_view("", 0);
  try {
    MatchState ms(request.subject, request.pattern, limits);
    GsubOutput out(ms, callbacks);
    const char* p = ms.pattern.c_str();
    const bool anchored = *p == '^';
    if (anchored) p++;
    const std::int64_t max_n = substitution_limit(request);
    std::int64_t n = 0;
    const char* src = ms.src_init;
    while (n < max_n) {
      ms.level = 0;
      const char* e = match_pattern(ms, src, p);
      if (e != nullptr) {
        n++;
        append_match_value(out, ms, request, callbacks, src, e);
      }
      if (e != nullptr && e > src) {
        src = e;
      } else if (src < ms.src_end) {
        out.append_byte(*src++);
      } else {
        break;
      }
      if (anchored) break;
    }
    out.append_run(std::string_view(src, static_cast<std::size_t>(ms.src_end - src)));
    ms.charge();
    return GsubResult{out.take(), n};
  } catch (PatternFault& fault) {
    return std::move(fault.error);
  }
}

}  // namespace orvane::server::plugins
