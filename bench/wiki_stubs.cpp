// The wiki stub writers over generated pages of the wiki's markup forms: one page to its
// stub (pages per second), WikiGlobals.lua from them, and the overload insertion of 500
// entries into every Lua file of the annotation set's Core and FrameXML, as the rows run it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/orchestrate/row_computations.hpp"
#include "stub_gen/wiki/wiki_function_stub.hpp"
#include "stub_gen/wiki/wiki_globals.hpp"

namespace {

using namespace orvane;

// Times the stub writers on made input rather than a live wiki. The page benchmarks share one set
// of pages, built on first use, before the timed loop, and kept for the whole process. The
// insertion benchmark instead reads the Lua files from disk each time its function is called,
// again outside the loop, and edits copies of them. Both inputs come from fixed random seeds, so
// results can be compared between runs as long as the order of the draws stays the same.
constexpr std::size_t kPages = 5'000;
constexpr std::size_t kOverloadEntries = 500;

// Needs a non-empty list, because the list's size is the divisor. Each call uses up one draw, so
// adding a call changes every page generated after it.
std::string pick(std::mt19937& random, const std::vector<std::string>& words) { return words[random() % words.size()]; }

// One page of a mix the wiki holds: luals blocks, signatures with optional
// arguments, several calls, nowiki tags and {{=}}, headings and definition terms,
// template, span, plain, numbered and linked items, and prose between them.
std::string generated_page(std::mt19937& random, const std::string& name) {
  static const std::vector<std::string> params{"unit", "index", "spellID", "itemLink", "slot", "count", "name", "flag"};
  static const std::vector<std::string> types{"string", "number", "boolean", "UnitId", "Enum.ItemQuality",
                                              "table", "number,string", "Frame?", "string|nil"};
  std::string page = "{{wowapi}} __NOTOC__\nGets something about a " + pick(random, params) + ".\n";
  // About one page in ten ends here, with a luals block and neither signature nor headings.
  if (random() % 10 == 0) {
    return page + "<!-- luals\n---@param unit string\n---@return number\nfunction " + name + "(unit) end\n-->\n";
  }
  const std::size_t arity = random() % 4;
  std::string args;
  for (std::size_t i = 0; i < arity; ++i) {
    const bool optional = random() % 3 == 0;
    // The first argument takes no separator, and an optional one opens its bracket before the
    // comma. With three arguments and only the second optional, the text can be "unit0 [, index1],
    // slot2".
    args += i == 0 ? "" : (optional ? " [, " : ", ");
    if (i == 0 && optional) args += "[";
    // The index as suffix keeps the names within one signature distinct even when the same word is
    // drawn twice.
    args += params[(i + random()) % params.size()] + std::to_string(i);
    if (optional) args += "]";
  }
  const bool returns = random() % 4 != 0;
  page += "{{apisig|" + std::string(returns ? "value, count {{=}} " : "") + name + "(" + args + ")" +
          (random() % 3 == 0 ? " or " + name + "(<nowiki>...</nowiki>)" : "") + "}}\n\n==Arguments==\n";
  for (std::size_t i = 0; i < arity; ++i) {
    const std::string param = params[i % params.size()] + std::to_string(i);
    // Each item draws its own form, so one page can mix all four. The numbered form counts from 1
    // while the name's suffix counts from 0, as in ":;1. unit0 : number".
    switch (random() % 4) {
      case 0: page += ":;" + param + " : {{apitype|" + pick(random, types) + "}}\n"; break;
      case 1: page += ":;" + std::to_string(i + 1) + ". " + param + " : number\n"; break;
      case 2: page += ":;" + param + " : <span class=\"apitype\">string, number</span>\n"; break;
      default: page += ":;" + param + " : [[API Type|String]]\n"; break;
    }
    page += ":: The " + param + " to look at, see [[UnitId]].\n";
  }
  // This section follows whether or not the signature above named results, so some pages describe
  // returns that their signature leaves out.
  page += random() % 2 == 0 ? "\n==Returns==\n" : "\n;Returns\n";
  page += ":;value : {{apitype|" + pick(random, types) + "}}\n:;count : number\n\n==Details==\nMore prose.\n";
  return page;
}

// Both maps hold exactly the keys in `names`, which is why the benchmark can look pages and titles
// up with `at` and not expect a throw.
struct GeneratedWiki {
  std::vector<std::string> names;
  orvane::stub_gen::TextMap pages;
  orvane::stub_gen::TextMap titles;
};

const GeneratedWiki& generated_wiki() {
  static const GeneratedWiki wiki = [] {
    GeneratedWiki made;
    // The standard fixes the output of mt19937 for a given seed but not that of the distribution
    // classes, so plain remainders keep the pages the same across standard libraries.
    std::mt19937 random(20270101);
    for (std::size_t i = 0; i < kPages; ++i) {
      // Every fifth name is a namespaced one: 45 gives "C_Thing5.Get45" and 46 gives "GetThing46".
      // The trailing index keeps all names unique, so no `emplace` below is dropped.
      const std::string name = (i % 5 == 0 ? "C_Thing" + std::to_string(i % 40) + ".Get" : "GetThing") + std::to_string(i);
      made.names.push_back(name);
      made.pages.emplace(name, generated_page(random, name));
      made.titles.emplace(name, "API_" + name);
    }
    return made;
  }();
  return wiki;
}

void BM_RenderWikiFunctionStub(benchmark::State& state) {
  const GeneratedWiki& wiki = generated_wiki();
  std::size_t rendered = 0;
  for (auto _ : state) {
    for (const std::string& name : wiki.names) {
      auto stub = stub_gen::render_wiki_function_stub(name, wiki.pages.at(name), name, wiki.titles.at(name));
      rendered += stub ? 1 : 0;
      benchmark::DoNotOptimize(stub);
    }
  }
  // A rate counter is divided by the measured time, so the total over all iterations is passed,
  // not the pages of one pass.
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPages), benchmark::Counter::kIsRate);
  // A share of 1 means that every page gave a stub. A drop here explains a faster row that merely
  // renders less.
  state.counters["rendered_share"] =
      static_cast<double>(rendered) / static_cast<double>(state.iterations() * kPages);
}
BENCHMARK(BM_RenderWikiFunctionStub)->Unit(benchmark::kMillisecond);

void BM_RenderWikiGlobals(benchmark::State& state) {
  const GeneratedWiki& wiki = generated_wiki();
  for (auto _ : state) {
    benchmark::DoNotOptimize(stub_gen::render_wiki_globals(wiki.names, wiki.pages, {}, wiki.titles));
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderWikiGlobals)->Unit(benchmark::kMillisecond);

// Every Lua file of Core and FrameXML, and 500 entries: most name a function those
// files define, the rest none.
struct VendorTexts {
  std::vector<std::string> texts;
  orvane::stub_gen::WikiOverloads overloads;
};

VendorTexts vendor_texts() {
  VendorTexts vendor;
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = std::filesystem::path(ORVANE_ANNOTATIONS_DIR) / "Annotations";
  stub_gen::collect_lua_files(root / "Core", files);
  stub_gen::collect_lua_files(root / "FrameXML", files);
  std::vector<std::string> defined;
  for (const std::filesystem::path& file : files) {
    // Binary mode keeps the line endings as they are on disk, so the insertion sees the real
    // bytes.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    vendor.texts.push_back(text.str());
    for (const std::string& name : stub_gen::defined_function_names(vendor.texts.back())) {
      // The cap limits only the pool of names to draw from. Files read after it is full still add
      // their text.
      if (defined.size() < 20'000) defined.push_back(name);
    }
  }
  std::mt19937 random(500);
  // A name drawn twice overwrites its entry and leaves the size as it was, so the loop goes on
  // until the keys are distinct. Without any defined name the map stays empty.
  while (vendor.overloads.size() < kOverloadEntries && !defined.empty()) {
    // Sizes 0, 5, 10 and so on up to 495 take an absent name, which makes 100 of the 500 entries
    // absent and 400 defined.
    const bool absent = vendor.overloads.size() % 5 == 0;
    const std::string name = absent ? "NoSuchFunction" + std::to_string(vendor.overloads.size())
                                    : defined[random() % defined.size()];
    vendor.overloads[name] = {"---@overload fun(a: string): number", "---@overload fun(a: string, b: number)"};
  }
  return vendor;
}

void BM_InsertStubOverloadsIntoVendorFiles(benchmark::State& state) {
  const VendorTexts vendor = vendor_texts();
  if (vendor.texts.empty()) {
    state.SkipWithError("the shared annotation set has no Lua files");
    return;
  }
  std::size_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The insertion changes its text in place, so each iteration needs untouched copies. Copying
    // is left out of the time.
    std::vector<std::string> texts = vendor.texts;
    state.ResumeTiming();
    // One set serves all files of a pass and starts empty in the next, so every iteration does the
    // same work.
    stub_gen::NameSet handled;
    for (std::string& text : texts) changed += stub_gen::insert_overloads_in_vendor_text(vendor.overloads, text, handled) ? 1 : 0;
    benchmark::DoNotOptimize(handled);
  }
  state.counters["files"] = static_cast<double>(vendor.texts.size());
  state.counters["entries"] = static_cast<double>(vendor.overloads.size());
  state.counters["files_changed"] = static_cast<double>(changed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InsertStubOverloadsIntoVendorFiles)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using the library's main macro, because the logger has to be in place
// before the first benchmark runs.
int main(int argc, char** argv) {
  // The globals writer's count line would fill the report.
  orvane::platform::LoggerConfig quiet;
  quiet.filter = orvane::platform::LogFilter::parse("error");
  orvane::platform::install_logger(std::move(quiet));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
