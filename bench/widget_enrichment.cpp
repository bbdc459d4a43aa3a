// The widget-method scan over the annotation set's Core and FrameXML, and the
// enrichment of a copy of its widget files from 1,000 generated wiki pages (fixed seed).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/wiki/widget_enrichment.hpp"
#include "stub_gen/wiki/widget_method_stubs.hpp"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// Both the cap on the pages made and the target that generated methods fill up to.
constexpr std::size_t kWidgetPages = 1'000;

const fs::path& annotations_root() {
  static const fs::path root = fs::path(ORVANE_ANNOTATIONS_DIR) / "Annotations";
  return root;
}

// Walks and reads both folders anew on each pass. An empty result is reported as an error, so a
// missing annotation set cannot pass for a very fast scan.
void BM_ScanWidgetMethodStubs(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<stub_gen::WidgetMethodStub> methods =
        stub_gen::scan_widget_method_stubs({annotations_root() / "Core", annotations_root() / "FrameXML"});
    found = methods.size();
    benchmark::DoNotOptimize(methods);
  }
  if (found == 0) state.SkipWithError("the shared annotation set has no widget methods");
  state.counters["methods"] = static_cast<double>(found);
}
BENCHMARK(BM_ScanWidgetMethodStubs)->Unit(benchmark::kMillisecond);

// A page for one method: the unannotated ones get argument and return lists, the
// annotated ones a signature with an optional middle group and an optional argument.
std::string widget_page(std::mt19937& random, const stub_gen::WidgetMethodStub& method) {
  std::string args;
  std::string items = "==Arguments==\n";
  for (std::size_t i = 0; i < method.param_names.size(); ++i) {
    // The first parameter is never optional and takes no random draw. For point, relativeTo,
    // offsetX with an even and then an odd draw, the signature reads "point [, relativeTo],
    // offsetX".
    const bool optional = i > 0 && random() % 2 == 0;
    const std::string& name = method.param_names[i];
    args += i == 0 ? name : optional ? " [, " + name + "]" : ", " + name;
    items += ":;" + name + " : {{apitype|" + std::string(optional ? "number?" : "string") + "}}\n";
    items += ":: What the " + name + " is, see [[API Foo|Foo]].\n";
  }
  // Return names precede the call only when the method has no required parameters; the argument
  // list and the returns section are written for every page.
  std::string page = "{{widgetmethod}}\nSome prose about the method.\n{{apisig|" +
                     std::string(method.required_params.empty() ? "shown, count = " : "") + "Frame:" +
                     method.page_name + "(" + args + ")}}\n\n" + items;
  // The heading comes in two spellings, and the two return types below use two markups, so the
  // enrichment meets each form.
  page += random() % 2 == 0 ? "\n==Returns==\n" : "\n;Returns\n";
  page += ":;shown : {{apitype|boolean}}\n:;count : <span class=\"apitype\">number</span>\n\n==Details==\nMore.\n";
  return page;
}

// The set has fewer widget methods than pages: generated ones make up the rest,
// a third unannotated, the others with required parameters.
void write_widget_top_up(std::mt19937& random, const fs::path& path, std::size_t count) {
  static const std::vector<std::string> params{"point", "relativeTo", "offsetX", "offsetY", "layer", "alpha"};
  std::string text = "---@meta _\n---@class GeneratedWidget\nlocal GeneratedWidget = {}\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "Method" + std::to_string(i);
    // One to four parameters, so the index stays within the six names. These draws come from the
    // generator that later makes the pages, so changing them changes the pages too.
    const std::size_t arity = 1 + random() % 4;
    std::string doc;
    std::string list;
    for (std::size_t p = 0; p < arity; ++p) {
      doc += "---@param " + params[p] + " " + std::string(p % 2 == 0 ? "string" : "number") + "\n";
      list += (p == 0 ? "" : ", ") + params[p];
    }
    text += "\n---[Documentation](https://warcraft.wiki.gg/wiki/API_GeneratedWidget_" + name + ")\n" +
            (i % 3 == 0 ? "" : doc) + "function GeneratedWidget:" + name + "(" + list + ") end\n";
  }
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next scan reads it. The folder must already exist.
  std::ofstream(path, std::ios::binary) << text;
}

// Owns the temporary folder and what is needed to restore it: pristine holds each file's text
// once, however many methods the file has.
struct WidgetCopy {
  fs::path folder;
  std::vector<stub_gen::WidgetMethodStub> methods;
  std::map<fs::path, std::string> pristine;
  stub_gen::TextMap pages;

  // The folder is empty when none could be made, and then nothing is removed. The error code
  // overload keeps a failed removal from throwing out of the destructor.
  ~WidgetCopy() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

// A file that cannot be opened gives an empty string.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Setup runs in a fixed order: copy the widget files, count their distinct pages, write the top-up
// file, scan again, then make the pages and keep the original texts. Only the enrichment itself is
// timed.
void BM_EnrichWidgetMethods(benchmark::State& state) {
  WidgetCopy copy;
  // mkdtemp replaces the X characters in place, so the string must be writable and holds the real
  // folder name afterwards.
  std::string pattern = (fs::temp_directory_path() / "orvane_widget_bench_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  copy.folder = pattern;
  stub_gen::copy_dir_recursive(annotations_root() / "Core" / "Widget", copy.folder / "Widget");
  std::mt19937 random(20270101);
  // A set, because methods may share a page name and the top-up must count distinct pages.
  std::set<std::string> set_pages;
  for (const stub_gen::WidgetMethodStub& method : stub_gen::scan_widget_method_stubs({copy.folder})) {
    set_pages.insert(method.page_name);
  }
  write_widget_top_up(random, copy.folder / "Widget" / "GeneratedWidgets.lua",
                      kWidgetPages - std::min(kWidgetPages, set_pages.size()));
  // Scanned again so that the list includes the generated methods.
  copy.methods = stub_gen::scan_widget_method_stubs({copy.folder});
  for (const stub_gen::WidgetMethodStub& method : copy.methods) {
    if (copy.pages.size() >= kWidgetPages) break;
    // A page name already present keeps its first page, yet widget_page still runs and uses up its
    // random draws.
    copy.pages.emplace(method.page_name, widget_page(random, method));
    copy.pristine.emplace(method.path, read_whole(method.path));
  }
  if (copy.pages.size() < kWidgetPages) {
    state.SkipWithError("the shared annotation set has fewer widget methods than pages asked for");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the original texts back outside the timed part. Enrichment changes the files, while
    // copy.methods describes them as first scanned, so without this later passes would measure
    // different work.
    for (const auto& [path, text] : copy.pristine) std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    state.ResumeTiming();
    stub_gen::enrich_widget_methods(copy.methods, copy.pages, {});
  }
  state.counters["methods"] = static_cast<double>(copy.methods.size());
  state.counters["pages"] = static_cast<double>(copy.pages.size());
  state.counters["files"] = static_cast<double>(copy.pristine.size());
}
BENCHMARK(BM_EnrichWidgetMethods)->Unit(benchmark::kMillisecond);

}  // namespace

// A main of its own, because the logger must be installed before the first benchmark runs.
int main(int argc, char** argv) {
  // The enrichment's count lines would fill the report.
  orvane::platform::LoggerConfig quiet;
  quiet.filter = orvane::platform::LogFilter::parse("error");
  orvane::platform::install_logger(std::move(quiet));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
