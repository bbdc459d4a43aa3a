// The whole global declaration scan on a generated 1 MB add-on file (parse excluded), the heap
// its records hold, their stored form, and the scan's cost on inputs built to be hostile, at two
// sizes each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_state.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

#include "support/allocation_counter.hpp"

namespace {

using namespace orvane;
using engine::annotations::ExternalGlobal;
using engine::annotations::GlobalCreators;

// Google Benchmark calls this with the times of the repetitions. The list must not be empty, as
// the result of min_element is dereferenced at once.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// Five repetitions of which only the aggregates are printed. The minimum is added to them because
// noise from the machine can only make a run slower.
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
}

// Our own generator (fixed seed), so the file is the same on every machine.
struct Lcg {
  std::uint64_t state = 0x5EED'6C0B'A15C'A7A1ULL;
  // Gives a number from 0 to `bound` - 1; `bound` must not be 0. The multiplication wraps at 64
  // bits by design. The result comes from the upper 31 bits, since the low bits of a generator
  // with a power-of-two modulus repeat after short periods.
  std::uint32_t next(std::uint32_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33) % bound;
  }
};

// An add-on module: a namespace local, tables filled by `T.k = v` and published through aliases,
// aliases and copies of globals, call-initialised locals, annotated functions and methods,
// class-holding locals, methods that set `self` fields in nested `if`s, functions defined on
// function-body locals, members on class-typed locals inside function bodies, call-made locals
// of function bodies received by members (templates), and creator calls. `max_lines` cuts the
// module at a whole unit once it has that many lines.
std::string addon_file(std::size_t bytes, std::size_t max_lines = 0) {
  Lcg rng;
  std::string s = "local addonName, ns = ...\nlocal print = print\nlocal tinsert = _G.tinsert\nlocal GetTime = GetTime\n"
                  "---@class Core\nlocal Core = {}\n";
  // The six line ends of the header above; keep the two in step.
  std::size_t lines = 6;
  for (std::size_t u = 0; s.size() < bytes && (max_lines == 0 || lines < max_lines); ++u) {
    const std::size_t unit_start = s.size();
    const std::string i = std::to_string(u);
    const std::string m = "Mod" + i;
    s += "---@class " + m + "\nlocal " + m + " = {}\nlocal T" + i + " = {}\n";
    // Two to six fields. The draws come from one sequence, so one draw more or less here changes
    // all units after this one, and results from before and after such a change are not
    // comparable.
    const std::uint32_t fields = 2 + rng.next(5);
    for (std::uint32_t f = 0; f < fields; ++f) {
      const std::string k = "k" + std::to_string(f);
      switch (rng.next(4)) {
        case 0: s += "T" + i + "." + k + " = \"text " + k + "\"\n"; break;
        case 1: s += "T" + i + "." + k + " = " + std::to_string(rng.next(1000)) + "\n"; break;
        case 2: s += "T" + i + "." + k + " = { a = 1, b = \"x\", [\"c\"] = false }\n"; break;
        // The fourth form uses a bracketed string key and a value computed from a call, where the
        // other three use a dotted key and a plain value.
        default: s += "T" + i + "[\"" + k + "\"] = GetTime() > 5\n"; break;
      }
    }
    s += "---@param key string\nfunction T" + i + ".Get(key) return T" + i + "[key] end\n";
    s += "local L" + i + " = ns.Locale" + i + "\nlocal C" + i + " = Core.Sub" + i + "\nlocal copy" + i + " = GetTime\n";
    s += "local frame" + i + " = CreateFrame(\"Frame\", \"AddonFrame" + i + "\", UIParent)\n";
    s += "local db" + i + " = LibStub(\"AceDB-3.0\"):New(\"DB" + i + "\")\n";
    s += "local w" + i + " = Lib.NewClass(\"Widget" + i + "\")\n";
    s += "---Checks a value.\n---@param x number\n---@param y? string\n---@return boolean ok\n";
    s += "function " + m + ".Check(x, y) return x ~= nil end\n";
    s += "---@param self " + m + "\n---@param elapsed number\nfunction " + m + ":Update(elapsed)\n";
    s += "  local f = CreateFrame(\"Button\", nil, frame" + i + ")\n  local g = GetSomething(elapsed, C" + i + ".x)\n";
    s += "  f.text = g\n  if elapsed > 1 then self.value = L" + i + ".X else self.value = nil end\n";
    s += "  for k, v in pairs(T" + i + ") do print(k, v) end\n  return f\nend\n";
    s += "function " + m + ":Init(parent)\n  self.count = 0\n  if parent then\n    if parent.shown then self.name = \"shown\" "
         "else self.hidden = true end\n  end\n";
    s += "  local panel = CreateFrame(\"Frame\", nil, parent)\n  panel.kind = \"panel\"\n"
         "  function panel:OnShow() return self.kind end\n  self.panel = panel\n  " + m + ".last = panel\n";
    s += "  local helper = {}\n  function helper.run(n) return n end\n";
    // Defines a method on the file-level local `w` from inside a function body, while `panel` and
    // `helper` above are locals of that body itself.
    s += "  function w" + i + ":Draw(width) return width end\n  return helper\nend\n";
    s += "function Global" + i + "(a, ...) local t = { a, ... } return #t end\n";
    s += "local function helper" + i + "(n) return n * 2 end\n";
    // Publishes the same table three ways: as a field of the add-on namespace, as a field of the
    // class and as a global.
    s += "ns.value" + i + " = T" + i + "\n" + m + ".data = T" + i + "\nAddonTable" + i + " = T" + i + "\nC" + i + ".Run(helper" + i + ")\n\n";
    // Counts from the start of the new unit only. Counting the whole text each time would make the
    // generator quadratic in the file size.
    lines += static_cast<std::size_t>(std::count(s.begin() + static_cast<std::ptrdiff_t>(unit_start), s.end(), '\n'));
  }
  return s;
}

struct Fixture {
  // The tree is parsed in the initialiser list, so the body can walk it.
  explicit Fixture(std::size_t bytes) : tree(syntax::parser::parse(addon_file(bytes))) {
    creators.emplace("CreateFrame", 2);
    for (syntax::SyntaxNode node : tree.root().descendant_nodes()) {
      // Adds up the direct statements of the block nodes, so statements in nested bodies count as
      // well as outer ones. The sum is the divisor of the allocations per statement.
      if (node.kind() == syntax::SyntaxKind::Block) statements += node.statements().size();
    }
  }
  syntax::SyntaxTree tree;
  GlobalCreators creators;
  std::size_t statements = 0;
};

const Fixture& megabyte() {
  // Built on first use and kept until the process ends, so repetitions and the codec benchmark
  // share one parse and the reference stays valid.
  static const Fixture f(std::size_t{1} << 20);
  return f;
}

// The whole declaration scan of the file as the workspace scan runs it: the records, then the
// computed-name patterns. The allocations are counted in one run before the timed ones, which
// run with the counting off, so the timing holds no counting.
void BM_WholeDeclarationScan(benchmark::State& state) {
  const Fixture& f = megabyte();
  const std::optional<std::filesystem::path> path = std::filesystem::path("Addon/Module.lua");
  std::size_t allocations = 0;
  std::size_t records = 0;
  {
    // Needs the counting to be on, as the line after the timed loop leaves it.
    const std::size_t before = bench::allocations();
    auto result = engine::annotations::scan_globals(f.tree, 0, path, false, false, f.creators);
    auto patterns = engine::annotations::scan_dynamic_global_patterns(f.tree, 0);
    // Read inside the block, before `result` and `patterns` are destroyed, as is the record count.
    allocations = bench::allocations() - before;
    records = result.globals.size();
  }
  bench::set_counting(false);
  for (auto _ : state) {
    auto result = engine::annotations::scan_globals(f.tree, 0, path, false, false, f.creators);
    auto patterns = engine::annotations::scan_dynamic_global_patterns(f.tree, 0);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(patterns);
  }
  // Must follow the loop: the next repetition counts its allocations at the top of this function,
  // and the benchmarks below read the heap counters too.
  bench::set_counting(true);
  state.counters["statements"] = static_cast<double>(f.statements);
  state.counters["records"] = static_cast<double>(records);
  state.counters["allocs/stmt"] = static_cast<double>(allocations) / static_cast<double>(f.statements);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.tree.source().size()));
}
BENCHMARK(BM_WholeDeclarationScan)->Apply(repeated);

// What the records of a generated 1,000-line file hold: the list and every heap block below it.
void BM_RecordsOfThousandLineFile(benchmark::State& state) {
  // The line limit ends this file; 1,000 such lines are far less than the megabyte allowed.
  const syntax::SyntaxTree tree = syntax::parser::parse(addon_file(std::size_t{1} << 20, 1000));
  const GlobalCreators creators{{"CreateFrame", 2}};
  const std::optional<std::filesystem::path> path = std::filesystem::path("Addon/Module.lua");
  std::ptrdiff_t held = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    const std::ptrdiff_t before = bench::live_bytes();
    // Only the list is taken from the scan's result. The rest of that temporary is freed at the
    // end of this statement, before the heap is read again, so the difference holds the records
    // alone.
    std::vector<ExternalGlobal> globals =
        engine::annotations::scan_globals(tree, 0, path, false, false, creators).globals;
    held = bench::live_bytes() - before;
    records = globals.size();
    benchmark::DoNotOptimize(globals);
  }
  state.counters["lines"] = static_cast<double>(std::count(tree.source().begin(), tree.source().end(), '\n'));
  state.counters["records"] = static_cast<double>(records);
  state.counters["heap B/file"] = static_cast<double>(held);
  // A file without records reports 0 and avoids a division by zero.
  state.counters["heap B/record"] = records == 0 ? 0.0 : static_cast<double>(held) / static_cast<double>(records);
  // The size of the record object itself, without what it points to; with the heap figures it
  // shows how much lies below the list.
  state.counters["record B"] = static_cast<double>(sizeof(ExternalGlobal));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tree.source().size()));
}
BENCHMARK(BM_RecordsOfThousandLineFile)->Apply(repeated);

// Where the heap of those records goes: for each member, the bytes a copy of it holds, summed
// over the records (members that hold nothing on the heap in this file are left out); the blocks
// that equal members share (parameters, guards, documentation boxes, the kinds' owner paths and
// values, the tables' field lists) once each; then the list's own block and the path blocks the records share.
void BM_RecordMemberHeap(benchmark::State& state) {
  const syntax::SyntaxTree tree = syntax::parser::parse(addon_file(std::size_t{1} << 20, 1000));
  const GlobalCreators creators{{"CreateFrame", 2}};
  const std::optional<std::filesystem::path> path = std::filesystem::path("Addon/Module.lua");
  // Declared outside the loop because the measuring after it works on the records of the last
  // scan.
  std::vector<ExternalGlobal> globals;
  for (auto _ : state) {
    globals = engine::annotations::scan_globals(tree, 0, path, false, false, creators).globals;
    benchmark::DoNotOptimize(globals);
  }
  // Records with equal documentation facts share one box: its members count once, from the
  // first record that holds it.
  std::vector<const ExternalGlobal*> all;
  std::vector<const ExternalGlobal*> rare_holders;
  {
    std::vector<const engine::annotations::RareGlobalFacts*> seen;
    for (const ExternalGlobal& g : globals) {
      all.push_back(&g);
      // Boxes are told apart by address, not by content: two records that point to one box give
      // one holder. Records with no box are passed over. The linear search is outside the timed
      // loop and the file is small.
      if (!g.rare_box.allocated() || std::find(seen.begin(), seen.end(), &g.rare()) != seen.end()) continue;
      seen.push_back(&g.rare());
      rare_holders.push_back(&g);
    }
  }
  // Copies one member out of the given records and reports by how much the live heap grew. The
  // type is decayed so that real copies are stored and not references. The copies are freed on
  // return, so one member's measure does not run into the next.
  const auto member = [&](const char* name, const std::vector<const ExternalGlobal*>& records, auto get) {
    using Member = std::decay_t<decltype(get(globals.front()))>;
    std::vector<Member> copies;
    // Reserved before the first reading; otherwise the vector's own block would be counted as held
    // by the member.
    copies.reserve(records.size());
    const std::ptrdiff_t before = bench::live_bytes();
    for (const ExternalGlobal* g : records) copies.push_back(get(*g));
    const std::ptrdiff_t held = bench::live_bytes() - before;
    if (held > 0) state.counters[name] = static_cast<double>(held);
  };
// The member's name becomes the name of its counter. The lambdas return a reference, so the only
// copy made is the one being measured.
#define ORVANE_MEMBER(m) member(#m, all, [](const ExternalGlobal& g) -> const auto& { return g.m; })
// Goes over the holders only, so a box shared by ten records adds its members once.
#define ORVANE_RARE(m) member(#m, rare_holders, [](const ExternalGlobal& g) -> const auto& { return g.rare().m; })
// Goes over all records, as working boxes are not sorted out by address here.
#define ORVANE_WORKING(m) member(#m, all, [](const ExternalGlobal& g) -> const auto& { return g.working().m; })
  ORVANE_MEMBER(name);
  ORVANE_MEMBER(kind);
  {
    // Records share parameter blocks (copies, and equal lists): each block is counted once, rebuilt apart.
    std::vector<const engine::annotations::ParamInfo*> blocks;
    for (const ExternalGlobal& g : globals) {
      // The address of the first element stands for the block: lists that share a block give the
      // same pointer.
      if (!g.params.empty()) blocks.push_back(g.params.data());
    }
    std::sort(blocks.begin(), blocks.end());
    // The list must be sorted and free of repeats for the binary searches below, and for one erase
    // to remove a block completely.
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::vector<core::SharedList<engine::annotations::ParamInfo>> lists;
    // Room for all lists before the reading, so that growth of this vector is not charged to the
    // parameters.
    lists.reserve(blocks.size());
    const std::ptrdiff_t before = bench::live_bytes();
    for (const ExternalGlobal& g : globals) {
      if (!g.params.empty() && std::binary_search(blocks.begin(), blocks.end(), g.params.data())) {
        // Going through a plain vector makes a new block; copying the shared list could just point
        // to the old one and show nothing.
        lists.emplace_back(g.params.to_vector());
        // Erasing marks the block as done. With records holding A, A and B, the first A is rebuilt
        // and erased, the second is no longer found, and B follows: two lists for two blocks.
        blocks.erase(std::lower_bound(blocks.begin(), blocks.end(), g.params.data()));
      }
    }
    state.counters["params"] = static_cast<double>(bench::live_bytes() - before);
    // A number of blocks, where the counter above is in bytes.
    state.counters["(param blocks)"] = static_cast<double>(lists.size());
  }
  ORVANE_RARE(types);
  ORVANE_RARE(return_labels);
  ORVANE_RARE(return_descriptions);
  ORVANE_RARE(overloads);
  ORVANE_RARE(doc);
  ORVANE_RARE(deprecated_message);
  ORVANE_RARE(generics);
  ORVANE_RARE(defclass);
  ORVANE_RARE(defclass_parent);
  ORVANE_RARE(builds_field);
  ORVANE_RARE(built_name);
  ORVANE_RARE(type_narrows);
  ORVANE_RARE(type_narrows_class);
  ORVANE_RARE(string_value);
  ORVANE_RARE(number_value);
  ORVANE_RARE(see);
  ORVANE_RARE(narrows_arg);
  ORVANE_RARE(stores_into);
  ORVANE_RARE(creates_global);
  ORVANE_RARE(generates_events);
  ORVANE_RARE(callback_event_arg);
  ORVANE_RARE(requires_constraints);
  ORVANE_WORKING(self_param);
  ORVANE_WORKING(further_call_offsets);
  ORVANE_WORKING(value_source_label);
  ORVANE_WORKING(owner_label);
  ORVANE_WORKING(constructor_name);
  ORVANE_WORKING(table_fields);
  ORVANE_WORKING(mixins);
  ORVANE_RARE(secret);
  {
    // Records with equal guards share one block, as with the parameters: each block once.
    std::vector<const core::InferredGuard*> blocks;
    for (const ExternalGlobal& g : globals) {
      if (g.inferred_guard) blocks.push_back(&*g.inferred_guard);
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::vector<core::SharedOptional<core::InferredGuard>> guards;
    guards.reserve(blocks.size());
    const std::ptrdiff_t before = bench::live_bytes();
    // Copies the guard itself and not the shared holder around it, so that a block of its own is
    // made and measured.
    for (const core::InferredGuard* guard : blocks) guards.emplace_back(*guard);
    state.counters["inferred_guard"] = static_cast<double>(bench::live_bytes() - before);
    state.counters["(guard blocks)"] = static_cast<double>(guards.size());
  }
  {
    // The kinds' owner paths, their call, table and reference values and the tables' field lists
    // are shared by equal ones, so a copy holds nothing new: each block is rebuilt apart once.
    namespace kinds = engine::annotations::global_kind;
    namespace values = engine::annotations::value_kind;
    using engine::annotations::FieldValueKind;
    std::vector<const void*> seen;
    // True the first time an address is given, and it then remembers that address. Null is
    // refused, so a missing list or value is never collected. One list of addresses serves paths,
    // values and field lists alike.
    const auto first_time = [&seen](const void* block) {
      if (block == nullptr || std::find(seen.begin(), seen.end(), block) != seen.end()) return false;
      seen.push_back(block);
      return true;
    };
    std::vector<const core::SharedList<std::string>*> paths;
    std::vector<const values::FunctionCall*> calls;
    std::vector<const values::Table*> tables;
    std::vector<const values::FieldRef*> refs;
    std::vector<const core::SharedList<engine::annotations::ScannedField>*> field_lists;
    for (const ExternalGlobal& g : globals) {
      // Stay null unless the record's kind has them: a method and a member set only the path, a
      // value only the value, and a field both.
      const core::SharedList<std::string>* path = nullptr;
      const FieldValueKind* value = nullptr;
      if (const auto* m = g.kind.as<kinds::Method>()) {
        path = &m->owner_path;
      } else if (const auto* f = g.kind.as<kinds::Field>()) {
        path = &f->owner_path;
        value = &f->value;
      } else if (const auto* w = g.kind.as<kinds::Member>()) {
        path = &w->owner_path;
      } else if (const auto* v = g.kind.as<kinds::Value>()) {
        value = &v->value;
      }
      if (path && first_time(path->data())) paths.push_back(path);
      // Placed before the `continue` below, because records without a value can have table fields
      // too.
      if (const auto& fields = g.working().table_fields; first_time(fields.data())) field_lists.push_back(&fields);
      if (!value) continue;
      // The kind is tested first, so an address is remembered only for a value that is of this
      // kind.
      if (const auto* call = value->as<values::FunctionCall>(); call && first_time(call)) calls.push_back(call);
      if (const auto* table = value->as<values::Table>(); table && first_time(table)) tables.push_back(table);
      if (const auto* ref = value->as<values::FieldRef>(); ref && first_time(ref)) refs.push_back(ref);
    }
    std::vector<core::SharedList<std::string>> path_copies;
    std::vector<FieldValueKind> value_copies;
    std::vector<core::SharedList<engine::annotations::ScannedField>> field_copies;
    path_copies.reserve(paths.size());
    field_copies.reserve(field_lists.size());
    // The three value measures below fill this one vector, so it needs room for their sum: 10
    // calls, 4 tables and 3 references need 17 places. If it grew halfway, the move to a larger
    // block would be charged to the kind being measured.
    value_copies.reserve(calls.size() + tables.size() + refs.size());
    // Runs `rebuild` between two readings of the live heap and reports the growth with the number
    // of blocks. The copies go into the vectors above and so are still alive at the second
    // reading.
    const auto held = [&](const char* name, const char* count, std::size_t blocks, auto rebuild) {
      const std::ptrdiff_t before = bench::live_bytes();
      rebuild();
      state.counters[name] = static_cast<double>(bench::live_bytes() - before);
      state.counters[count] = static_cast<double>(blocks);
    };
    held("owner paths", "(owner path blocks)", paths.size(), [&] {
      for (const auto* path : paths) path_copies.emplace_back(path->to_vector());
    });
    held("call values", "(call blocks)", calls.size(), [&] {
      // A new value is built from the pointed-to call, as copying the holding FieldValueKind could
      // share its block.
      for (const auto* call : calls) value_copies.emplace_back(values::FunctionCall(*call));
    });
    held("table values", "(table blocks)", tables.size(), [&] {
      for (const auto* table : tables) value_copies.emplace_back(values::Table(*table));
    });
    held("reference values", "(reference blocks)", refs.size(), [&] {
      for (const auto* ref : refs) value_copies.emplace_back(values::FieldRef(*ref));
    });
    held("table field lists", "(table field blocks)", field_lists.size(), [&] {
      for (const auto* fields : field_lists) field_copies.emplace_back(fields->to_vector());
    });
  }
#undef ORVANE_MEMBER
#undef ORVANE_RARE
#undef ORVANE_WORKING
  // The boxes of the rarely set members, beyond what those members hold themselves (a shared
  // documentation box once).
  const std::size_t rare_boxes = rare_holders.size();
  std::size_t working_boxes = 0;
  // Counted per record, unlike the rare boxes, which were sorted by address first.
  for (const ExternalGlobal& g : globals) working_boxes += g.working_box.allocated() ? 1 : 0;
  state.counters["(rare boxes)"] = static_cast<double>(rare_boxes * sizeof(engine::annotations::RareGlobalFacts));
  state.counters["(working boxes)"] = static_cast<double>(working_boxes * sizeof(engine::annotations::WorkingGlobalFacts));
  // Uses the capacity and not the size, since unused places at the end of the list take memory
  // too.
  state.counters["(list)"] = static_cast<double>(globals.capacity() * sizeof(ExternalGlobal));
  std::vector<const std::filesystem::path*> blocks;
  for (const ExternalGlobal& g : globals) {
    // The address of the path inside the optional tells whether two records share it.
    if (g.source_path) blocks.push_back(&*g.source_path);
  }
  std::sort(blocks.begin(), blocks.end());
  // A count of distinct addresses, not bytes. The vector is not trimmed after `unique`, as only
  // the distance to the new end is needed.
  state.counters["(path blocks)"] =
      static_cast<double>(std::unique(blocks.begin(), blocks.end()) - blocks.begin());
}
// One pass is enough, because the result is in the counters and not in the time.
BENCHMARK(BM_RecordMemberHeap)->Iterations(1);

// The records the file gives today (creator calls) with the records of its functions, as the
// complete scan will make them.
std::vector<ExternalGlobal> file_records(const Fixture& f) {
  const std::optional<std::filesystem::path> path = std::filesystem::path("Addon/Module.lua");
  std::vector<ExternalGlobal> records = engine::annotations::scan_globals(f.tree, 0, path, false, false, f.creators).globals;
  // Goes over the statements of the root only; functions nested in other functions add no record
  // here.
  for (const syntax::Statement& s : f.tree.root().statements()) {
    if (s.kind() != syntax::Statement::Kind::FunctionDefinition) continue;
    ExternalGlobal g = engine::annotations::function_declaration_record(
        s.node(), s.node(), s.node().has_child_of_kind(syntax::SyntaxKind::Colon) || s.node().text().find(':') < 40, path);
    g.name = "Record";
    records.push_back(std::move(g));
  }
  return records;
}

// Times encoding and decoding together. The records are built before the loop and are not part of
// the time.
void BM_GlobalRecordCodecRoundTrip(benchmark::State& state) {
  const std::vector<ExternalGlobal> records = file_records(megabyte());
  std::size_t encoded = 0;
  for (auto _ : state) {
    auto bytes = engine::annotations::blob_codec::encode_global_list_bytes(records);
    auto back = engine::annotations::blob_codec::decode_global_list_bytes(*bytes);
    encoded = bytes->size();
    benchmark::DoNotOptimize(back);
  }
  const std::size_t before = bench::allocated_bytes();
  // The copy is made only to see what it allocates, the vector's own block included. It gives the
  // memory figure to set against the stored bytes per record.
  std::vector<ExternalGlobal> copy = records;
  const std::size_t heap = bench::allocated_bytes() - before;
  benchmark::DoNotOptimize(copy);
  state.counters["records"] = static_cast<double>(records.size());
  state.counters["stored B/record"] = static_cast<double>(encoded) / static_cast<double>(records.size());
  state.counters["memory B/record"] = static_cast<double>(heap) / static_cast<double>(records.size());
  // The rate is in encoded bytes, not in bytes of Lua source.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(encoded));
}
BENCHMARK(BM_GlobalRecordCodecRoundTrip)->Apply(repeated);

// Scaling: each input at a size and at twice that size; the times should differ by at most 2.2.
std::string repeat(std::string_view piece, std::int64_t n) {
  std::string out;
  for (std::int64_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Calls `make` once with the benchmark's argument and parses its text before the loop, so only the
// two scans are timed. What the argument means is up to `make`: a size in bytes for the one-line
// file, a number of pieces in the others.
template <class Make>
void scaled(benchmark::State& state, const Make& make) {
  const syntax::SyntaxTree tree = syntax::parser::parse(make(state.range(0)));
  const GlobalCreators creators{{"CreateFrame", 2}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::annotations::scan_globals(tree, 0, std::nullopt, false, false, creators));
    benchmark::DoNotOptimize(engine::annotations::scan_dynamic_global_patterns(tree, 0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tree.source().size()));
}

void BM_ScaleOneLineFile(benchmark::State& state) {
  scaled(state, [](std::int64_t bytes) {
    std::string s;
    for (int i = 0; static_cast<std::int64_t>(s.size()) < bytes; ++i) {
      const std::string n = std::to_string(i);
      // No line ends at all: the statements are parted by spaces, so a search for the start or end
      // of a line would cross the whole file.
      s += "local t" + n + " = {} t" + n + ".k = " + n + " local f" + n + " = Make('x') G" + n + " = t" + n + " ";
    }
    return s;
  });
}
BENCHMARK(BM_ScaleOneLineFile)->Arg(1 << 19)->Arg(1 << 20)->Apply(repeated);

void BM_ScaleNestedFunctionBodies(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    // Opens n functions before the first of the closing words, so the bodies nest n deep. Each
    // level has a call-made local with a field and a method and publishes it as G.
    return repeat("function f() local x = Make() x.k = 1 function x:m() end G = x ", n) + repeat("end ", n);
  });
}
BENCHMARK(BM_ScaleNestedFunctionBodies)->Arg(2500)->Arg(5000)->Apply(repeated);

void BM_ScaleNestedTableConstructors(benchmark::State& state) {
  // For n = 2 this gives "local t = { a = { a = 1 } }", then a line that stores the table in a
  // field of itself.
  scaled(state, [](std::int64_t n) { return "local t = " + repeat("{ a = ", n) + "1" + repeat(" }", n) + "\nt.x = t"; });
}
BENCHMARK(BM_ScaleNestedTableConstructors)->Arg(2500)->Arg(5000)->Apply(repeated);

void BM_ScaleGlobals(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s;
    // Each line brings two new names, the assigned global and the frame name in the call: G0 and
    // N0, G1 and N1.
    for (std::int64_t i = 0; i < n; ++i) s += "G" + std::to_string(i) + " = CreateFrame(\"Frame\", \"N" + std::to_string(i) + "\")\n";
    return s;
  });
}
BENCHMARK(BM_ScaleGlobals)->Arg(5000)->Arg(10000)->Apply(repeated);

void BM_ScaleWideTableConstructor(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s = "local T = {";
    for (std::int64_t i = 0; i < n; ++i) s += "[\"k" + std::to_string(i) + "\"] = " + std::to_string(i) + ", ";
    // The fields sit in one constructor on one line, and the local is then published once as X.
    return s + "}\nX = T\n";
  });
}
BENCHMARK(BM_ScaleWideTableConstructor)->Arg(50000)->Arg(100000)->Apply(repeated);

void BM_ScaleFieldLines(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s = "local M = {}\n";
    // The same kind of fields as above, but as a statement each, on a local that is never
    // published.
    for (std::int64_t i = 0; i < n; ++i) s += "M.k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return s;
  });
}
BENCHMARK(BM_ScaleFieldLines)->Arg(5000)->Arg(10000)->Apply(repeated);

void BM_ScaleAliasesOfOneTable(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    // `N` gets its value inside an `if`, apart from its declaration. It and the n locals after it
    // all name the one table Core.T, and each of those locals writes the same field x.
    std::string s = "---@class Core\nlocal Core = {}\nlocal N\nif c then N = Core.T end\n";
    for (std::int64_t i = 0; i < n; ++i) s += "local A" + std::to_string(i) + " = Core.T\nA" + std::to_string(i) + ".x = 1\n";
    return s;
  });
}
BENCHMARK(BM_ScaleAliasesOfOneTable)->Arg(5000)->Arg(10000)->Apply(repeated);

// Table locals declared last to first, each naming the next two: alias registrations fan out
// as a diamond until the cap per name stops them.
void BM_ScaleTableLocalDiamond(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s;
    // Counts down so that the tables a constructor names are already declared. For n = 3, T2 names
    // none, T1 names T2, and T0 names T1 and T2. The paths from T0 grow like the Fibonacci
    // numbers, so following each of them would not end in useful time.
    for (std::int64_t i = n - 1; i >= 0; --i) {
      const std::string t = "T" + std::to_string(i);
      s += "local " + t + " = { f = function() end";
      if (i + 1 < n) s += ", a = T" + std::to_string(i + 1);
      if (i + 2 < n) s += ", b = T" + std::to_string(i + 2);
      s += " }\n" + t + ".x = " + std::to_string(i) + "\n";
    }
    return s + "Root = T0\n";
  });
}
BENCHMARK(BM_ScaleTableLocalDiamond)->Arg(500)->Arg(1000)->Apply(repeated);

void BM_ScaleSelfFieldMethods(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s = "---@class Obj\nObj = {}\n";
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      // Three fields per method, each in another branch: `f` and `g` in the inner `if`, `h` in the
      // outer `else`. With 5,000 methods that is 15,000 different fields on one class.
      s += "function Obj:m" + k + "(a)\n  if a then\n    if a.b then self.f" + k + " = a.b elseif a.c then self.g" + k +
           " = 1 end\n  else self.h" + k + " = {} end\nend\n";
    }
    return s;
  });
}
BENCHMARK(BM_ScaleSelfFieldMethods)->Arg(5000)->Arg(10000)->Apply(repeated);

// A constructor assigned straight to a global: every field walked as a member of the global.
void BM_ScaleWideGlobalConstructor(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s = "Wide = {\n";
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      // Every tenth field holds a function and the others a number: 5,000 functions among 50,000
      // fields.
      s += i % 10 == 0 ? "  f" + k + " = function(x) return x end,\n" : "  k" + k + " = " + k + ",\n";
    }
    return s + "}\n";
  });
}
BENCHMARK(BM_ScaleWideGlobalConstructor)->Arg(50000)->Arg(100000)->Apply(repeated);

// Call-made locals of function bodies with members of their own, each received by 64 members.
void BM_ScaleTemplateReceivers(benchmark::State& state) {
  scaled(state, [](std::int64_t n) {
    std::string s = "Host = {}\n";
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      s += "function Host.make" + k + "()\n  local t = CreateFrame(\"Frame\")\n  t.size = " + k +
           "\n  function t:Show() end\n";
      // The receivers multiply the work: 500 locals give 32,000 assignments and 1,000 give 64,000.
      // That is why the arguments are smaller here than in the other inputs.
      for (int r = 0; r < 64; ++r) s += "  Host.r" + k + "_" + std::to_string(r) + " = t\n";
      s += "end\n";
    }
    return s;
  });
}
BENCHMARK(BM_ScaleTemplateReceivers)->Arg(500)->Arg(1000)->Apply(repeated);

}  // namespace

BENCHMARK_MAIN();
