// The secret-value rule collection over a generated documentation model, and the
// in-place passes (annotations, Lua library policies) over a copy of the annotation
// set's Annotations/Core: first runs on a fresh copy, second runs over their own output.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/secret_stubs/function_stub_line.hpp"
#include "stub_gen/secret_stubs/lua_library_args.hpp"
#include "stub_gen/secret_stubs/rule_collection.hpp"
#include "stub_gen/secret_stubs/secret_annotations.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane::stub_gen;

ApiField bench_field(std::string name, std::string type, bool secret_value = false) {
  ApiField field;
  field.Name = std::move(name);
  field.Type = std::move(type);
  field.SecretValue = secret_value;
  return field;
}

// 2,000 functions, 300 widget methods, 500 events, 400 structures in chains of ten.
ApiDocs generated_model() {
  ApiDocs docs;
  for (int i = 0; i < 20; ++i) {
    // The suffixes 0 to 19 match the `i % 20` used for functions and methods below, so every
    // condition flag they carry has a predicate here.
    docs.predicates.push_back({"SecretWhenCondition" + std::to_string(i), "Secret", std::nullopt, "Doc.", true});
  }
  docs.predicates.push_back({"RequiresThing", "Precondition", "ReturnNothing", std::nullopt, true});
  for (int i = 0; i < 400; ++i) {
    ApiStructure structure{"BenchStruct" + std::to_string(i), {}};
    structure.Fields.push_back(bench_field("value", "number"));
    structure.Fields.push_back(bench_field("label", "cstring", i % 7 == 0));
    // Links run within one decade: 0 leads to 1 and on to 9, which has no `next`. The chains
    // therefore never loop, and structure 399 doesn't point at a missing 400.
    if (i % 10 != 9) structure.Fields.push_back(bench_field("next", "BenchStruct" + std::to_string(i + 1)));
    docs.structures.push_back(std::move(structure));
  }
  for (int i = 0; i < 2000; ++i) {
    ApiFunction function;
    function.Namespace = "C_Bench" + std::to_string(i % 50);
    function.Name = "Get" + std::to_string(i);
    function.Arguments = {bench_field("unit", "UnitToken"), bench_field("index", "number")};
    // The modulus keeps the type name within the 400 structures. Function 405 returns
    // BenchStruct5, whose chain still has 5 to 9 ahead of it.
    function.Returns = {bench_field("amount", "number"), bench_field("info", "BenchStruct" + std::to_string(i % 400))};
    // The divisors overlap on purpose of coverage: function 15 gets SecretWhenCondition15 and
    // SecretReturns, function 7 gets no flag, and function 0 gets all three flags and the argument
    // policy.
    if (i % 3 == 0) function.secret.flags.push_back("SecretWhenCondition" + std::to_string(i % 20));
    if (i % 5 == 0) function.secret.flags.emplace_back("SecretReturns");
    if (i % 11 == 0) function.secret.flags.emplace_back("RequiresThing");
    if (i % 4 == 0) function.secret.SecretArguments = "AllowedWhenUntainted";
    docs.functions.push_back(std::move(function));
  }
  ApiScriptObject frame{"SimpleFrameAPI", {}};
  for (int i = 0; i < 300; ++i) {
    ApiFunction method;
    method.Name = "Method" + std::to_string(i);
    method.Returns = {bench_field("value", "number")};
    // Even methods only, so just the even-numbered conditions appear here.
    if (i % 2 == 0) method.secret.flags.push_back("SecretWhenCondition" + std::to_string(i % 20));
    frame.methods.push_back(std::move(method));
  }
  docs.script_objects.push_back(std::move(frame));
  for (int i = 0; i < 500; ++i) {
    ApiEvent event;
    event.LiteralName = "BENCH_EVENT_" + std::to_string(i);
    event.Payload = {bench_field("amount", "number")};
    if (i % 2 == 0) event.secret.flags.emplace_back("SecretPayloads");
    docs.events.push_back(std::move(event));
  }
  return docs;
}

// Declared early because the benchmark below calls it before its definition.
void quiet_logs();

void BM_CollectSecretValueRules(benchmark::State& state) {
  quiet_logs();
  // Built outside the loop, so generating the model is not timed.
  const ApiDocs docs = generated_model();
  std::size_t functions = 0;
  for (auto _ : state) {
    const SecretValueRules rules = collect_secret_value_rules(docs, {}, {});
    functions = rules.functions.size();
    benchmark::DoNotOptimize(functions);
  }
  state.counters["functions"] = static_cast<double>(functions);
}

// A non-empty environment variable wins; unset or empty falls back to the path compiled in through
// the macro of the same name.
fs::path annotations_core() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  return (dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ORVANE_ANNOTATIONS_DIR)) / "Annotations" / "Core";
}

// Rules for every other function and class that the copy declares, so that the pass
// has real work in every file.
SecretValueRules rules_for_folder(const fs::path& folder) {
  SecretValueRules rules;
  rules.lua_prefix_policies = {{"math.", orvane::core::SecretArgPolicy::AllowedWhenUntainted}};
  // One counter runs across functions, classes and files. It advances only when a line matches, so
  // the first, third and fifth declarations get rules, whichever kind they are.
  std::size_t seen = 0;
  for_each_lua_file_text(folder, {}, [&](std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      // A last line without a newline yields npos, which is clamped to the text size; `at` then
      // becomes size + 1 and the loop ends.
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string_view line = text.substr(at, end - at);
      if (std::optional<FunctionStubLine> function = parse_function_stub_line(line); function && seen++ % 2 == 0) {
        // Keyed by name, so a function declared in several places shares one entry, and the map
        // can be smaller than the number of declarations picked.
        FunctionSecretRule& rule = rules.functions[function->name];
        rule.when = {{"SecretWhenBench", "Bench doc."}};
        rule.returns = {{"value", true}};
        rule.preconditions = {{"RequiresThing", std::nullopt, orvane::core::SecretFailure::ReturnNothing}};
      } else if (line.starts_with("---@class ") && seen++ % 2 == 0) {
        // Skips the ten characters of the tag and its space. For `---@class Foo : Bar` the name is
        // cut at the first space or colon, giving `Foo`; with neither, the rest of the line is the
        // name.
        const std::string_view rest = line.substr(10);
        const std::string name(rest.substr(0, rest.find_first_of(" :")));
        rules.structure_fields[name] = {"value", "count", "name"};
        rules.structure_conditions[name] = {{"SecretWhenBench", std::nullopt}};
      }
      at = end + 1;
    }
  });
  return rules;
}

void quiet_logs() { orvane::platform::install_logger({orvane::platform::LogFilter::parse("error")}); }

// A fresh copy of Annotations/Core in a temporary folder, removed with the object.
class CoreCopy {
 public:
  CoreCopy() {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and after success
    // `pattern` holds the path of the folder it made.
    std::string pattern = (fs::temp_directory_path() / "orvane_bench_secret_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    copy_dir_recursive(annotations_core(), core());
  }
  ~CoreCopy() {
    // The error_code overload reports a failed removal through `ec`, so no filesystem error is
    // thrown out of the destructor.
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  // The object owns its folder: a second object with the same path would delete it while the first
  // still uses it. Deleting the copy operations also leaves the class without moves, so the
  // benchmarks build it in place with `emplace`.
  CoreCopy(const CoreCopy&) = delete;
  CoreCopy& operator=(const CoreCopy&) = delete;
  fs::path core() const { return root_ / "Core"; }

 private:
  fs::path root_;
};

void BM_ApplySecretAnnotationsFirstRun(benchmark::State& state) {
  quiet_logs();
  // Rules come from the source folder, once and untimed; each copy has the same declarations, so
  // they fit every iteration.
  const SecretValueRules rules = rules_for_folder(annotations_core());
  std::optional<CoreCopy> copy;
  for (auto _ : state) {
    // The pass rewrites its folder, so a reused copy would measure a second run. Removing the old
    // copy and making the new one stay outside the timing.
    state.PauseTiming();
    copy.reset();
    copy.emplace();
    state.ResumeTiming();
    apply_secret_annotations(copy->core(), rules);
  }
  // Counts function rules only; the structure rules are not included.
  state.counters["rules"] = static_cast<double>(rules.functions.size());
}

void BM_ApplySecretAnnotationsSecondRun(benchmark::State& state) {
  quiet_logs();
  const SecretValueRules rules = rules_for_folder(annotations_core());
  CoreCopy copy;
  // This untimed run makes the real edits, so every timed run starts from the pass's own output.
  // One copy therefore serves the whole loop.
  apply_secret_annotations(copy.core(), rules);
  for (auto _ : state) apply_secret_annotations(copy.core(), rules);
}

void BM_WriteLuaLibrarySecretArgsFirstRun(benchmark::State& state) {
  quiet_logs();
  std::optional<CoreCopy> copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy.reset();
    copy.emplace();
    state.ResumeTiming();
    // The whole Core folder is copied, but this pass is given only its Lua subfolder.
    write_lua_library_secret_args(copy->core() / "Lua");
  }
}

BENCHMARK(BM_CollectSecretValueRules)->Unit(benchmark::kMillisecond);
// The count is fixed because the library otherwise repeats until enough timed work has run, and
// each repeat would bring another untimed copy of the folder.
BENCHMARK(BM_ApplySecretAnnotationsFirstRun)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ApplySecretAnnotationsSecondRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLuaLibrarySecretArgsFirstRun)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
