// The crash hunt: every Lua fixture, the seed programs and the stress shapes, then seeded
// mutants of them until the time is up, each through the check command's per-file work.
// A crash, a sanitizer report, a failure caught by the guard or an input past its deadline
// is a finding: its origin and seed are printed and the input is written out for replay.
//
//   orvane_crash_hunt                 hunt (ORVANE_CRASH_HUNT_SEED, _SECONDS, _DEADLINE, _OUT)
//   orvane_crash_hunt --replay FILE…  run the given inputs once
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crash_hunt/hunt_one.hpp"
#include "crash_hunt/mutate.hpp"
#include "crash_hunt/program_generator.hpp"
#include "crash_hunt/rng.hpp"
#include "crash_hunt/seed_programs.hpp"

// Present only in sanitizer builds: called before a sanitizer ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using namespace orvane::test::crash_hunt;
using Clock = std::chrono::steady_clock;

#if defined(ORVANE_CRASH_HUNT_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Time limits scale for the slower sanitizer build; the whole hunt takes the same wall time,
// so that build simply tries fewer inputs.
constexpr double kDeadlineScale = kSanitized ? 4.0 : 1.0;
constexpr std::size_t kMaxReportedFailures = 10;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == nullptr || *end != '\0') {
    std::fprintf(stderr, "crash hunt: %s is not a number: %s\n", name, text);
    std::exit(2);
  }
  return value;
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

// What the fatal paths (signal handlers, the sanitizers' callback, the watchdog) need about
// the input in flight, kept in plain storage so a signal handler may read it.
struct InFlight {
  char label[1024] = {};
  const char* data = nullptr;
  std::size_t size = 0;
  char path[4096] = {};  // where a fatal finding's input goes
};
InFlight g_in_flight;
volatile std::sig_atomic_t g_reported = 0;

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
void write_text(int fd, const char* text) { write_all(fd, text, std::strlen(text)); }

// Async-signal-safe: only write(2), open(2) and close(2).
void report_fatal(const char* what) {
  if (g_reported) return;
  g_reported = 1;
  write_text(2, "\ncrash hunt: ");
  write_text(2, what);
  write_text(2, " on ");
  write_text(2, g_in_flight.label);
  const int fd = ::open(g_in_flight.path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    write_all(fd, g_in_flight.data, g_in_flight.size);
    ::close(fd);
    write_text(2, "\ncrash hunt: input written to ");
    write_text(2, g_in_flight.path);
    write_text(2, " (replay with --replay)\n");
  } else {
    write_text(2, "\ncrash hunt: the input could not be written\n");
  }
}

void on_fatal_signal(int sig) {
  report_fatal(sig == SIGABRT ? "abort" : "fatal signal");
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_sanitizer_death() { report_fatal("sanitizer report"); }

void install_fatal_handlers() {
  // A stack overflow must still reach the handler.
  static std::vector<char> alternate(256 * 1024);
  stack_t ss{};
  ss.ss_sp = alternate.data();
  ss.ss_size = alternate.size();
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  // The sanitizers report memory faults themselves and then abort or call back.
  if (!kSanitized) {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
  }
  ::sigaction(SIGABRT, &sa, nullptr);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(on_sanitizer_death);
}

// Ends the process when one input runs past its deadline.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds deadline) : deadline_(deadline), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void start(const std::string& label, const std::string& text) {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(label.size(), sizeof g_in_flight.label - 1);
    std::memcpy(g_in_flight.label, label.data(), n);
    g_in_flight.label[n] = '\0';
    g_in_flight.data = text.data();
    g_in_flight.size = text.size();
    started_ = Clock::now();
    running_ = true;
  }
  void done() {
    std::lock_guard lock(mutex_);
    running_ = false;
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(100));
      if (running_ && Clock::now() - started_ > deadline_) {
        const std::string what = "hang (past the " + std::to_string(deadline_.count()) + " ms deadline)";
        report_fatal(what.c_str());
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
      }
    }
  }

  std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool running_ = false;
  Clock::time_point started_;
  std::thread thread_;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<NamedInput> fixtures() {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path root = ORVANE_FIXTURES_DIR;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".lua") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<NamedInput> out;
  for (const auto& p : paths) out.push_back({"fixture " + p.lexically_relative(root).generic_string(), read_file(p)});
  return out;
}

class Hunt {
 public:
  Hunt(std::filesystem::path out_dir, std::chrono::milliseconds deadline)
      : out_dir_(std::move(out_dir)), deadline_(deadline), watchdog_(deadline) {}

  // Runs one input; false once enough failures are reported to stop.
  bool run(const std::string& label, const std::string& text) {
    watchdog_.start(label, text);
    const auto started = Clock::now();
    const auto result = hunt_one(text);
    const auto took = Clock::now() - started;
    watchdog_.done();
    ++inputs_;
    // Not a finding yet, but the input a slower machine would report.
    if (took > deadline_ / 4) {
      std::fprintf(stderr, "crash hunt: slow input (%.1fs): %s\n", std::chrono::duration<double>(took).count(),
                   label.c_str());
    }
    if (result.ok()) return true;
    const std::filesystem::path path = out_dir_ / ("crash_hunt_failure_" + std::to_string(++failures_) + ".lua");
    const bool written = write_file(path, text);
    std::fprintf(stderr, "crash hunt: failure on %s: %s\ncrash hunt: %s %s\n", label.c_str(),
                 result.failure().describe().c_str(), written ? "input written to" : "could not write",
                 path.string().c_str());
    return failures_ < kMaxReportedFailures;
  }

  std::size_t inputs() const { return inputs_; }
  std::size_t failures() const { return failures_; }

 private:
  std::filesystem::path out_dir_;
  std::chrono::milliseconds deadline_;
  Watchdog watchdog_;
  std::size_t inputs_ = 0;
  std::size_t failures_ = 0;
};

int replay(int argc, char** argv, std::chrono::milliseconds deadline) {
  Watchdog watchdog(deadline);
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string text = read_file(argv[i]);
    watchdog.start(argv[i], text);
    const auto result = hunt_one(text);
    watchdog.done();
    if (result.ok()) {
      std::printf("%s: ok (%llu errors, %llu warnings, %llu hints)\n", argv[i],
                  static_cast<unsigned long long>(result->errors), static_cast<unsigned long long>(result->warnings),
                  static_cast<unsigned long long>(result->hints));
    } else {
      std::printf("%s: FAILED: %s\n", argv[i], result.failure().describe().c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t seed = env_number("ORVANE_CRASH_HUNT_SEED", 1);
  const std::uint64_t seconds = env_number("ORVANE_CRASH_HUNT_SECONDS", 45);
  const double deadline_seconds = static_cast<double>(env_number("ORVANE_CRASH_HUNT_DEADLINE", 10));
  const auto deadline =
      std::chrono::milliseconds(static_cast<std::int64_t>(1000.0 * kDeadlineScale * deadline_seconds));
  const char* out_env = std::getenv("ORVANE_CRASH_HUNT_OUT");
  const std::filesystem::path out_dir =
      out_env && *out_env ? std::filesystem::path(out_env) : std::filesystem::current_path();
  const std::string fatal_path = (out_dir / "crash_hunt_input.lua").string();
  std::snprintf(g_in_flight.path, sizeof g_in_flight.path, "%s", fatal_path.c_str());
  install_fatal_handlers();

  if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0) return replay(argc, argv, deadline);
  if (argc >= 2) {
    std::fprintf(stderr, "usage: %s [--replay FILE...]\n", argv[0]);
    return 2;
  }

  const auto started = Clock::now();
  const auto stop_at = started + std::chrono::seconds(seconds);
  Hunt hunt(out_dir, deadline);

  // The mutation base: small inputs, so that mutants stay quick.
  std::vector<NamedInput> corpus = fixtures();
  for (NamedInput& s : seed_programs()) corpus.push_back(std::move(s));
  for (NamedInput& s : nesting_inputs(40)) corpus.push_back(std::move(s));

  // Every input as it is, then the large stress shapes once.
  bool going = true;
  for (const NamedInput& input : corpus) {
    if (going) going = hunt.run(input.name, input.text);
  }
  for (int depth : {300, 3000}) {
    for (const NamedInput& input : nesting_inputs(depth)) {
      if (going) going = hunt.run(input.name, input.text);
    }
  }
  for (const NamedInput& input : one_line_inputs(kSanitized ? 64 * 1024 : 256 * 1024)) {
    if (going) going = hunt.run(input.name, input.text);
  }
  const std::size_t unmutated = hunt.inputs();

  // Mutants until the time is up; the index alone fixes each one, whatever the speed.
  for (std::uint64_t index = 0; going && Clock::now() < stop_at; ++index) {
    const std::uint64_t input = input_seed(seed, index);
    const NamedInput& other = corpus[(input >> 32) % corpus.size()];
    // Every fourth input starts from a program of its own, so the hunt is not bound to the corpus.
    NamedInput fresh;
    if (index % 4 == 3) {
      fresh = {"generated program " + std::to_string(input), generate_program(input, 5 + static_cast<int>(input % 40))};
    }
    const NamedInput& base = index % 4 == 3 ? fresh : corpus[index % corpus.size()];
    Mutant m = mutate(base.text, other.text, input);
    // A mutant of a mutant now and then: damage that one step cannot reach.
    if ((input & 0xF) == 0) {
      Mutant again = mutate(m.text, other.text, input ^ 0x5DEECE66Dull);
      m = {std::move(again.text), m.how + again.how};
    }
    const std::string label = base.name + ", mutant " + std::to_string(index) + " of seed " + std::to_string(seed) +
                              " (" + m.how.substr(m.how.empty() ? 0 : 1) + ", splice partner " + other.name + ")";
    going = hunt.run(label, m.text);
  }

  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf("crash hunt: %zu inputs (%zu mutants) in %.1fs, seed %llu: %zu finding(s)\n", hunt.inputs(),
              hunt.inputs() - unmutated, elapsed, static_cast<unsigned long long>(seed), hunt.failures());
  return hunt.failures() == 0 ? 0 : 1;
}
