// Memory of one large generated table file, `local tN = { a = 1, b = "x", c = { 1, 2, 3 } }` on
// every line: where the bytes go in the per-file pipeline (the text, the tree, the IR, the types,
// the result and the rules' diagnostics, counted as live heap bytes per source byte), and the peak
// resident set of the built `check`, `evaluate` and server (which opens the file and waits for its
// diagnostics) as a multiple of the file's size. Target: every peak at most 30 times the file.
//
// ORVANE_BENCH_TABLE_LINES sets the line count (default 1,100,000: a file of about 57 MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "server/lsp/uri.hpp"
#include "support/addon_folder.hpp"
#include "support/allocation_counter.hpp"
#include "support/in_child.hpp"
#include "syntax/parser.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
using Clock = std::chrono::steady_clock;

std::string table_text(std::size_t lines) {
  std::string text;
  // A line is 46 bytes plus the digits of its index, 52 with six digits. At the default 1,100,000
  // lines the longer and shorter indices nearly cancel out: the text takes 57,188,890 of the
  // 57,200,000 bytes reserved, so it is built in one allocation.
  text.reserve(lines * 52);
  for (std::size_t i = 0; i < lines; ++i) {
    text += "local t" + std::to_string(i) + " = { a = 1, b = \"x\", c = { 1, 2, 3 } }\n";
  }
  return text;
}

// The table file alone in a folder of its own, removed with the object.
struct TableFolder {
  fs::path root;
  fs::path file;
  std::size_t bytes = 0;

  TableFolder() {
    // The process id keeps two runs at the same time out of each other's folder.
    root = fs::temp_directory_path() / ("orvane_bench_large_file_" + std::to_string(::getpid()));
    fs::create_directories(root);
    file = root / "table.lua";
    const std::string text = table_text(bench::module_count_from_env("ORVANE_BENCH_TABLE_LINES", 1'100'000));
    bytes = text.size();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete on disk before the constructor returns.
    std::ofstream(file, std::ios::binary) << text;
  }
  ~TableFolder() {
    // With an error code, remove_all reports a file system failure instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on the first call and shared by all benchmarks of the run; the destructor removes the
// folder when the process exits normally.
TableFolder& table() {
  static TableFolder made;
  return made;
}

// All figures but the count are divided by the file's size. The struct holds plain doubles and no
// pointers, so a copy of its bytes means the same in another process.
struct StepBytes {
  double text = 0, tree = 0, ir = 0, types = 0, result = 0, diagnostics = 0, peak = 0;
  double diagnostic_count = 0;
};

// Live heap bytes each step of the per-file pipeline adds (the IR build includes the lowering;
// "types" is what resolution adds; "result" what the hand-over keeps of the context, negative when
// it frees more than it keeps), and the highest live total, per source byte. No stubs, as
// `evaluate` without --with-stubs.
std::optional<StepBytes> measure_steps(const fs::path& file) {
  // The baseline is taken before the file is read, so the text counts in both its own figure and
  // the peak.
  const std::ptrdiff_t start = bench::live_bytes();
  bench::reset_peak_live_bytes();
  std::ifstream in(file, std::ios::binary);
  // Stream iterators do not give the length ahead, so the string grows as it reads and its
  // capacity can end above the file's size; the text figure can therefore exceed 1.
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const double size = static_cast<double>(text.size());
  StepBytes out;
  std::ptrdiff_t at = bench::live_bytes();
  // Charges to one step whatever the live total changed by since the previous call, then moves the
  // mark. If live bytes go from 60 to 174 million on a file of 57 million, the step gets 2. The
  // calls must follow the pipeline's order, and anything allocated between two of them lands in
  // the later one, as the empty store does in the IR's figure.
  const auto step = [&](double& into) {
    const std::ptrdiff_t now = bench::live_bytes();
    into = static_cast<double>(now - at) / size;
    at = now;
  };
  out.text = static_cast<double>(at - start) / size;
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  step(out.tree);
  const auto store = std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  engine::analysis::AnalysisContext ctx = engine::analysis::pipeline::built_context(tree, store, {});
  step(out.ir);
  engine::analysis::resolve::resolve_types(ctx);
  step(out.types);
  const engine::analysis::FileAnalysis analysis = engine::analysis::into_result(std::move(ctx));
  step(out.result);
  // The result stays in a variable so that it is still alive when the next line counts it. The
  // text, the tree and the analysis also live until the return, so no step gains from their
  // release.
  const auto diagnostics = engine::diagnostics::run_diagnostics(analysis, *tree);
  step(out.diagnostics);
  out.diagnostic_count = static_cast<double>(diagnostics.size());
  out.peak = static_cast<double>(bench::peak_live_bytes() - start) / size;
  return out;
}

void BM_PipelineBytesPerSourceByte(benchmark::State& state) {
  // Asking for the table here creates the file in this process, before the child is started; the
  // child's work needs just the path.
  const fs::path file = table().file;
  std::optional<StepBytes> figures;
  for (auto _ : state) figures = bench::measure_in_child<StepBytes>([&] { return measure_steps(file); });
  // An empty result means that no figures came back, so there is nothing to put in the counters.
  if (!figures) {
    state.SkipWithError("the pipeline did not finish");
    return;
  }
  state.counters["file_MB"] = static_cast<double>(table().bytes) / 1e6;
  state.counters["text"] = figures->text;
  state.counters["tree"] = figures->tree;
  state.counters["ir"] = figures->ir;
  state.counters["types"] = figures->types;
  state.counters["result"] = figures->result;
  state.counters["diagnostics"] = figures->diagnostics;
  state.counters["diagnostic_count"] = figures->diagnostic_count;
  state.counters["peak_live"] = figures->peak;
}
// One iteration is enough because the figures are bytes, not times. Real time is used because the
// work happens in another process, whose CPU time this one's clock does not include.
BENCHMARK(BM_PipelineBytesPerSourceByte)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The built IR's live bytes by container, per source byte: each emptied in turn, the tree last.
constexpr const char* kIrContainers[] = {"symbols", "exprs", "tables", "scopes", "scope_ranges", "facts",
                                         "name_versions", "name_offset_versions", "table_entries", "string_values",
                                         "number_values", "constructor_ranges", "symbol_references", "ir_state",
                                         "narrowing_state", "resolve_state", "rest", "tree"};
// Sizes the figures and the loop that reports them. Names and figures are matched by position
// alone: 16 emptied fields, then "rest" and "tree". A new container needs its name at the same
// place in the list as its call in the measurement, or the later figures appear under wrong names.
constexpr std::size_t kIrContainerCount = std::size(kIrContainers);
struct ContainerBytes {
  double bytes[kIrContainerCount] = {};
};

std::optional<ContainerBytes> measure_ir_containers(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const double size = static_cast<double>(text.size());
  const std::ptrdiff_t before_tree = bench::live_bytes();
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  // Taken before the store and the context exist, so this is the tree alone. It is subtracted
  // again at the end, where the tree and the remains of the context are freed together.
  const std::ptrdiff_t tree_bytes = bench::live_bytes() - before_tree;
  const auto store = std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  // On the heap so that the context itself can be destroyed at a chosen point, before the last
  // reading.
  auto ctx = std::make_unique<engine::analysis::AnalysisContext>(engine::analysis::pipeline::built_context(tree, store, {}));
  ContainerBytes out;
  std::size_t i = 0;
  std::ptrdiff_t at = bench::live_bytes();
  const auto emptied = [&](auto& field) {
    // Assigning a fresh value gives the old storage back; clearing a vector would keep its
    // capacity and show almost nothing freed.
    field = std::remove_reference_t<decltype(field)>{};
    const std::ptrdiff_t now = bench::live_bytes();
    out.bytes[i++] = static_cast<double>(at - now) / size;
    at = now;
  };
  emptied(ctx->symbols);
  emptied(ctx->exprs);
  emptied(ctx->tables);
  emptied(ctx->scopes);
  emptied(ctx->scope_ranges);
  emptied(ctx->facts);
  emptied(ctx->name_versions);
  emptied(ctx->name_offset_versions);
  emptied(ctx->table_entries);
  emptied(ctx->string_values);
  emptied(ctx->number_values);
  emptied(ctx->table_constructor_ranges);
  emptied(ctx->symbol_references);
  emptied(ctx->ir_state);
  emptied(ctx->narrowing_state);
  emptied(ctx->resolve_state);
  // Both owners are let go before the reading, since the context was built from the shared tree
  // and may still hold it. With 100 bytes live before, 10 after and a tree of 70, the rest is 20.
  ctx.reset();
  tree.reset();
  out.bytes[i++] = static_cast<double>(at - bench::live_bytes() - tree_bytes) / size;
  out.bytes[i++] = static_cast<double>(tree_bytes) / size;
  return out;
}

void BM_IrBytesByContainer(benchmark::State& state) {
  const fs::path file = table().file;
  std::optional<ContainerBytes> figures;
  for (auto _ : state) figures = bench::measure_in_child<ContainerBytes>([&] { return measure_ir_containers(file); });
  if (!figures) {
    state.SkipWithError("the IR build did not finish");
    return;
  }
  for (std::size_t i = 0; i < kIrContainerCount; ++i) state.counters[kIrContainers[i]] = figures->bytes[i];
}
BENCHMARK(BM_IrBytesByContainer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The executable with `args`, its standard output to /dev/null (or the pipes given), its
// standard error to a file; the peak resident set in KiB and the exit status.
struct Ran {
  long peak_kib = 0;
  // The program's exit code, 127 when it could not be executed, or -1 when it ended by a signal.
  int status = -1;
  double wall_s = 0;
};

// The pointers lead into the caller's strings, so the vector must outlive them and must not change
// afterwards: a reallocation would move short strings. The closing null is what execv needs to
// find the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

Ran run_binary(std::vector<std::string> args, int in_fd = -1, int out_fd = -1,
               const std::function<void()>& while_running = {}) {
  const std::string binary = ORVANE_LS_BINARY;
  // The program's own name goes in before the pointers are taken, as inserting it moves the
  // strings.
  args.insert(args.begin(), "orvane_ls");
  auto argv = c_strings(args);
  // Beside the table's folder, not inside it, so that a run over the folder does not meet this
  // file. The path is also built before the fork, which leaves the child no memory to allocate.
  const fs::path errors = table().root.parent_path() / ("orvane_bench_large_file_" + std::to_string(::getpid()) + ".err");
  const auto start = Clock::now();
  const pid_t child = ::fork();
  // The child makes plain system calls until execv replaces it. If that fails it leaves by _exit,
  // which skips static destructors; otherwise it would delete the table folder the parent still
  // uses.
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in_fd >= 0 ? in_fd : null, 0);
    ::dup2(out_fd >= 0 ? out_fd : null, 1);
    ::dup2(err, 2);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  // Runs in the parent while the child is alive and must return before the wait below begins, so
  // whatever ends the child has to be done in here.
  if (while_running) while_running();
  rusage usage{};
  int status = 0;
  ::wait4(child, &status, 0, &usage);
  Ran ran;
  ran.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  // The usage comes from waiting for this one child, so earlier runs do not raise it. Linux gives
  // the value in KiB.
  ran.peak_kib = usage.ru_maxrss;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::error_code ec;
  fs::remove(errors, ec);
  return ran;
}

void report(benchmark::State& state, const Ran& ran) {
  state.counters["file_MB"] = static_cast<double>(table().bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(ran.peak_kib) / 1024.0;
  // Computed from bytes because the two counters above use different units, 10^6 and 2^20 bytes. A
  // peak of 1,000,000 KiB on the default file gives about 17.9.
  state.counters["peak_per_file_size"] = static_cast<double>(ran.peak_kib) * 1024.0 / static_cast<double>(table().bytes);
  state.counters["wall_s"] = ran.wall_s;
  state.counters["status"] = ran.status;
}

void BM_CheckPeak(benchmark::State& state) {
  Ran ran;
  // The arguments are evaluated before run_binary starts its clock, so creating the table on a
  // first call is not part of wall_s.
  for (auto _ : state) ran = run_binary({"check", table().root.string()});
  report(state, ran);
}
BENCHMARK(BM_CheckPeak)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EvaluatePeak(benchmark::State& state) {
  Ran ran;
  for (auto _ : state) ran = run_binary({"evaluate", table().file.string()});
  report(state, ran);
}
BENCHMARK(BM_EvaluatePeak)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The protocol's header counts the body in bytes, which is what size() returns: {"id":1} is sent
// after "Content-Length: 8" and an empty line.
std::string framed(const nlohmann::json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A pipe may accept part of the data, so the rest is offered again. The call blocks while the
    // pipe is full, and a large message leaves at the reader's pace.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads the server's output until `needle` has appeared (or the stream ends or the time is up).
bool read_until(int fd, std::string& seen, std::string_view needle, Clock::time_point deadline) {
  char buffer[65536];
  // The whole text so far is searched each time, which also finds a needle split between two
  // reads. What arrives after it stays in `seen` for the next call, which returns without reading
  // if its needle is already there.
  while (seen.find(needle) == std::string::npos) {
    // Worked out anew for each wait, so many small reads cannot stretch the total beyond the
    // deadline. Less than a millisecond left counts as none.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// The server on the table's folder (pushed diagnostics): the file opened with its text, its
// diagnostics awaited, then `shutdown` and `exit`.
void BM_ServerPeak(benchmark::State& state) {
  const std::string root_uri = *server::lsp::path_to_file_uri(table().root.string());
  const std::string uri = *server::lsp::path_to_file_uri(table().file.string());
  std::ifstream in(table().file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  Ran ran;
  bool published = false;
  double publish_s = 0;
  for (auto _ : state) {
    int to_server[2];
    int from_server[2];
    if (::pipe(to_server) != 0 || ::pipe(from_server) != 0) {
      state.SkipWithError("no pipes");
      return;
    }
    // No arguments are passed here. The parent closes its copies of the server's two pipe ends
    // inside the callback: the fork must come first for the child to inherit them, and while a
    // write end stayed open here, a server that died would never show as end of stream.
    ran = run_binary({}, to_server[0], from_server[1], [&] {
      ::close(to_server[0]);
      ::close(from_server[1]);
      const auto start = Clock::now();
      // One deadline serves all the waits below, the one for the shutdown reply included.
      const auto deadline = start + std::chrono::minutes(10);
      std::string seen;
      bool ok = write_all(to_server[1], framed({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                                                {"params", {{"processId", nullptr}, {"rootUri", root_uri},
                                                            {"capabilities", nlohmann::json::object()}}}}));
      // Each step runs only if the ones before it succeeded, and `initialized` has to wait for the
      // reply to `initialize`.
      ok = ok && read_until(from_server[0], seen, "\"id\":1", deadline);
      ok = ok && write_all(to_server[1], framed({{"jsonrpc", "2.0"}, {"method", "initialized"},
                                                 {"params", nlohmann::json::object()}}));
      ok = ok && write_all(to_server[1],
                           framed({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
                                   {"params", {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1},
                                                                 {"text", text}}}}}}));
      // The needle names the method and not the file, which is enough because the folder holds a
      // single file.
      published = ok && read_until(from_server[0], seen, "textDocument/publishDiagnostics", deadline);
      // Counted from just after the fork, so it includes the server's start and the handshake. The
      // shutdown messages that follow are sent even after a failure, to let the server end and the
      // wait return.
      publish_s = std::chrono::duration<double>(Clock::now() - start).count();
      (void)write_all(to_server[1], framed({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}));
      (void)read_until(from_server[0], seen, "\"id\":2", deadline);
      (void)write_all(to_server[1], framed({{"jsonrpc", "2.0"}, {"method", "exit"}}));
      ::close(to_server[1]);
      ::close(from_server[0]);
    });
  }
  if (!published) state.SkipWithError("the server did not publish the file's diagnostics");
  report(state, ran);
  state.counters["publish_s"] = publish_s;
}
BENCHMARK(BM_ServerPeak)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
