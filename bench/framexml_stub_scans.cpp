// The FrameXML stub generators on generated UI-source trees: the template classes over 2,000
// templates in 500 XML files across two branches (goal: at most 1 s), and the utility-table
// scan over 2,000 Lua files at 4 threads (goal: at least 150 MB/s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "stub_gen/framexml/utility_tables.hpp"
#include "stub_gen/xml_frames/templates.hpp"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// A folder of the process's own under the temporary folder, removed at exit.
class BenchTree {
 public:
  // The process id in the name keeps two runs at the same time out of each other's folder. Both
  // benchmarks here build the same path, which works because the first tree is removed before the
  // second is made.
  BenchTree() : root_(fs::temp_directory_path() / ("orvane_bench_framexml_" + std::to_string(::getpid()))) {
    fs::create_directories(root_);
  }
  ~BenchTree() {
    // The overload with an error code does not throw when the removal fails; an exception leaving
    // a destructor would end the process.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// An output stream does not create folders, so the parents come first. Binary mode keeps the line
// ends as written, and the temporary stream closes at the end of its statement, so the file is
// complete on return.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// `templates` templates over `files` files, each with a mixin, two keyed children, a KeyValue
// and an OnLoad method, and a Lua file per XML file defining the OnLoad methods.
void write_template_branch(const fs::path& root, const std::string& branch, int templates, int files) {
  // Runs on across the files, so a template number is unique within its branch; the branch in the
  // name keeps the two branches apart.
  int next = 0;
  for (int f = 0; f < files; ++f) {
    std::string xml = "<Ui xmlns=\"http://www.blizzard.com/wow/ui/\">\n";
    std::string lua;
    // Whole-number division: 1,000 templates over 250 files give 4 per file. Keep `templates` a
    // multiple of `files`, as a remainder would not be written.
    for (int t = 0; t < templates / files; ++t, ++next) {
      const std::string name = "Bench" + branch + "Template" + std::to_string(next);
      const std::string mixin = "Bench" + branch + "Mixin" + std::to_string(next);
      xml += "  <Frame name=\"" + name + "\" virtual=\"true\" mixin=\"" + mixin +
             "\" inherits=\"BackdropTemplate\">\n    <Frames>\n      <Button parentKey=\"CloseButton\"/>\n"
             "      <Frame parentKey=\"Inset\"/>\n    </Frames>\n    <KeyValues>\n"
             "      <KeyValue key=\"tabCount\" value=\"3\" type=\"number\"/>\n    </KeyValues>\n"
             "    <Scripts>\n      <OnLoad method=\"OnLoad\"/>\n    </Scripts>\n  </Frame>\n";
      lua += "function " + mixin + ":OnLoad()\n\tself.items = {}\n\tself.count = 0\nend\n\n";
    }
    xml += "</Ui>\n";
    // 250 files over 25 add-on folders put ten XML and Lua pairs in each.
    const fs::path folder = root / "Interface" / "AddOns" / ("Blizzard_Bench" + std::to_string(f % 25));
    write_file(folder / ("Templates" + std::to_string(f) + ".xml"), xml);
    write_file(folder / ("Templates" + std::to_string(f) + ".lua"), lua);
  }
}

void BM_GenerateFramexmlTemplates(benchmark::State& state) {
  BenchTree tree;
  const std::vector<std::pair<std::string, fs::path>> branches = {{"live", tree.root() / "live"},
                                                                   {"classic", tree.root() / "classic"}};
  // Both trees are on disk before the timed loop starts. Two branches of 1,000 templates in 250
  // files make the 2,000 templates and 500 XML files of the goal.
  write_template_branch(branches[0].second, "Live", 1000, 250);
  write_template_branch(branches[1].second, "Classic", 1000, 250);
  std::uint64_t found = 0;
  for (auto _ : state) {
    const stub_gen::FrameXmlTemplates result = stub_gen::generate_framexml_templates(branches, {});
    found = result.found;
    benchmark::DoNotOptimize(result.text.data());
  }
  state.counters["templates"] = static_cast<double>(found);
}
// Wall time is used because the default CPU time covers the main thread alone and would miss work
// done on others.
BENCHMARK(BM_GenerateFramexmlTemplates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Lua of the shapes the scan reads, padded with ordinary code to about 40 KB a file.
std::string utility_lua(int file) {
  std::string lua = "Bench" + std::to_string(file) + "Mixin = CreateFromMixins(BaseMixin, OtherMixin)\n\n";
  // Each round adds a dotted function on the utility table and a colon method on the mixin, so the
  // scan meets both forms 60 times a file.
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    lua += "function Bench" + std::to_string(file) + "Util.Create" + n + "(owner, size, ...)\n";
    lua += "\tlocal frame = CreateFrame(\"Frame\", nil, owner)\n\tframe:SetSize(size, size)\n";
    lua += "\tfor index = 1, 10 do frame.values[index] = index * " + n + " end\n\treturn frame\nend\n\n";
    lua += "function Bench" + std::to_string(file) + "Mixin:Method" + n + "(value)\n";
    lua += "\tif value then self.value = value else self.value = nil end\n\tself:Refresh()\nend\n\n";
  }
  lua += "Bench" + std::to_string(file) + "Util.New = GenerateClosure(CreateAndInitFromMixin, BaseMixin)\n";
  return lua;
}

void BM_ScanFramexmlUtilities(benchmark::State& state) {
  BenchTree tree;
  const std::vector<fs::path> folders = {tree.root() / "live", tree.root() / "classic"};
  std::size_t bytes = 0;
  for (int f = 0; f < 2000; ++f) {
    const std::string lua = utility_lua(f);
    bytes += lua.size();
    // Even numbers go to live and odd ones to classic, 1,000 files each.
    write_file(folders[f % 2] / "Interface" / "FrameXML" / ("Util" + std::to_string(f) + ".lua"), lua);
  }
  // The limit holds while this object lives, so it must stay in scope through the loop. The
  // calling thread counts too: 4 means it and three workers.
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
  std::size_t tables = 0;
  for (auto _ : state) {
    const stub_gen::UtilityTables result = stub_gen::scan_framexml_utilities(folders);
    tables = result.size();
    benchmark::DoNotOptimize(tables);
  }
  // `bytes` is the size of one pass over the files, hence the product with the iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["tables"] = static_cast<double>(tables);
}
BENCHMARK(BM_ScanFramexmlUtilities)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
