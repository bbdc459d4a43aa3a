// Building the stub scan index: returns, classes with their site files, annotated globals
// and the name graph.
#include "engine/annotations/scan_index_build.hpp"

#include <algorithm>
#include <limits>

#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/index_scan_steps.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

namespace {

// Turns scanned globals and class declarations into the flat stub index, replacing repeated file
// paths and graph names with 32-bit positions. Type references are first gathered as sets per
// referenced name, then flattened into sorted names, row offsets and edges. Sizes and positions
// are checked against the 32-bit limit before they are narrowed, so an oversized input stops
// instead of wrapping.
constexpr std::size_t kU32Max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t edge_count(const std::vector<std::uint32_t>& edges) {
  platform::invariant(edges.size() <= kU32Max, "an edge count fits in u32");
  return static_cast<std::uint32_t>(edges.size());
}

void add_referrer(ReferencedBy& referenced_by, const std::unordered_set<std::string>& type_names,
                  const std::string& referrer) {
  for (const std::string& type_name : type_names) {
    // A name that mentions itself gets no edge, so a recursive type is not listed as its own
    // referrer.
    if (type_name != referrer) referenced_by[type_name].insert(referrer);
  }
}

}  // namespace

std::pair<std::vector<StubClass>, std::vector<std::filesystem::path>> build_stub_classes(
    std::span<const ClassDeclaration> classes) {
  std::vector<StubClass> out;
  std::vector<std::filesystem::path> paths;
  std::unordered_map<std::string, std::uint32_t> path_index;
  out.reserve(classes.size());
  for (const ClassDeclaration& d : classes) {
    StubClass c;
    // A site needs both the file and the class line; with either absent the class is still stored,
    // but without a site.
    if (d.origin && d.class_line) {
      // The 0 is a placeholder, replaced below when the path is new. Origins a, b, a give indexes
      // 0, 1, 0 and two stored paths.
      auto [it, inserted] = path_index.try_emplace(d.origin->native(), 0);
      if (inserted) {
        platform::invariant(paths.size() <= kU32Max, "a stub file count fits in u32");
        it->second = static_cast<std::uint32_t>(paths.size());
        paths.push_back(*d.origin);
      }
      c.site = StubClassSite{it->second, d.class_line->start, d.class_line->end};
    }
    c.name = d.name;
    c.parents = d.parents;
    c.fields = d.members;
    c.constructor_methods = d.constructor_names;
    c.ctor_function_entries.insert(d.name_set.begin(), d.name_set.end());
    out.push_back(std::move(c));
  }
  return {std::move(out), std::move(paths)};
}

void referrer_ids(std::span<const std::string> names, const std::unordered_set<std::string>& referrers,
                  std::vector<std::uint32_t>& edges) {
  // Marks where this row starts, so the final sort orders only the new entries and leaves earlier
  // rows alone.
  const std::size_t first = edges.size();
  for (const std::string& referrer : referrers) {
    const auto found = std::lower_bound(names.begin(), names.end(), referrer);
    platform::invariant(found != names.end() && *found == referrer, "every graph name is listed");
    const auto position = static_cast<std::size_t>(found - names.begin());
    platform::invariant(position <= kU32Max, "a name count fits in u32");
    edges.push_back(static_cast<std::uint32_t>(position));
  }
  std::sort(edges.begin() + static_cast<std::ptrdiff_t>(first), edges.end());
}

// For A referred to by B and C, and C referred to by A, the names are A, B, C, the offsets 0, 2,
// 2, 3 and the edges 1, 2, 0. B's row is empty.
Referrers build_referrers(const ReferencedBy& referenced_by) {
  Referrers out;
  for (const auto& [name, referrers] : referenced_by) {
    out.names.push_back(name);
    // Referrers are listed as names too, even if nothing refers to them, because `referrer_ids`
    // must find each one.
    out.names.insert(out.names.end(), referrers.begin(), referrers.end());
  }
  std::sort(out.names.begin(), out.names.end());
  out.names.erase(std::unique(out.names.begin(), out.names.end()), out.names.end());
  // A new `Referrers` already holds one 0, which would shift every row by one if it stayed.
  out.offsets.clear();
  out.offsets.reserve(out.names.size() + 1);
  for (const std::string& name : out.names) {
    out.offsets.push_back(edge_count(out.edges));
    if (auto it = referenced_by.find(name); it != referenced_by.end()) referrer_ids(out.names, it->second, out.edges);
  }
  // Closes the last row, giving one offset more than there are names; an empty graph ends with the
  // single offset 0.
  out.offsets.push_back(edge_count(out.edges));
  return out;
}

StubScanIndex build_stub_scan_index(std::span<const ExternalGlobal> globals,
                                    std::span<const ClassDeclaration> classes) {
  StubScanIndex index;
  for (const ExternalGlobal& global : globals) {
    if (global.rare().types.empty()) continue;
    if (auto entry = stub_function_returns_of(global)) index.returns.push_back(std::move(*entry));
  }
  std::tie(index.classes, index.class_paths) = build_stub_classes(classes);
  for (const ExternalGlobal& global : globals) {
    // This filter limits only the stored globals; the graph below takes type names from all of
    // them.
    if (global.is_relevant_to_index()) index.annotated.push_back(global);
  }
  ReferencedBy referenced_by;
  std::unordered_set<std::string> type_names;
  for (const ClassDeclaration& d : classes) {
    // The set is reused between declarations, so without clearing it the previous one's types
    // would be credited to this name.
    type_names.clear();
    collect_doc_type_names(d, type_names);
    add_referrer(referenced_by, type_names, d.name);
  }
  for (const ExternalGlobal& global : globals) {
    type_names.clear();
    global.collect_type_names(type_names);
    add_referrer(referenced_by, type_names, global.name);
  }
  index.referrers = build_referrers(referenced_by);
  return index;
}

}  // namespace orvane::engine::annotations
