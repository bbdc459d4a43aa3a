// The stub scan index: what one scan of the stub files leaves for the server (annotated
// globals, stub function returns, stub classes with sites, the name graph), and its lookups.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "platform/result.hpp"

namespace orvane::engine::annotations {

// The workspace's scanned globals and class declarations, borrowed from wherever the
// workspace scan keeps them, in workspace order.
using GlobalRefs = std::span<const ExternalGlobal* const>;
using ClassRefs = std::span<const ClassDeclaration* const>;

// The declared return types of one stub function.
struct StubFunctionReturns {
  std::string path;              // dotted path, as `ExternalGlobal::full_path` gives it
  std::uint32_t leaf_start = 0;  // byte offset of the last segment in `path`
  std::vector<AnnotationType> returns;
  bool built_name = false;  // the function carries `---@built-name`
  friend bool operator==(const StubFunctionReturns&, const StubFunctionReturns&) = default;
};

// Where a stub class is declared: an index into `StubScanIndex::class_paths` and a byte range.
struct StubClassSite {
  std::uint32_t path_index = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const StubClassSite&, const StubClassSite&) = default;
};

// One class declaration of the stub files.
struct StubClass {
  std::string name;
  std::vector<std::string> parents;  // parent type texts as written
  std::vector<FieldDoc> fields;
  std::vector<std::string> constructor_methods;
  // Ordered so the same stubs always store the same bytes.
  std::set<std::string> ctor_function_entries;
  std::optional<StubClassSite> site;
  friend bool operator==(const StubClass&, const StubClass&) = default;
};

// The name graph in compressed rows: the names that refer to names[i] are
// names[edges[k]] for offsets[i] <= k < offsets[i + 1].
struct Referrers {
  std::vector<std::string> names;  // ascending by bytes, no duplicates
  std::vector<std::uint32_t> offsets{0};
  std::vector<std::uint32_t> edges;

  // The indexes of the names that refer to `name`, ascending; empty for an unknown name.
  // A row the offsets cannot describe stops with an invariant error.
  std::span<const std::uint32_t> lookup(std::string_view name) const;

  friend bool operator==(const Referrers&, const Referrers&) = default;
};

// One entry of `StubScanIndex::function_returns`: views into the index.
struct StubReturnsView {
  std::string_view path;
  std::string_view leaf;
  const std::vector<AnnotationType>* returns = nullptr;
};

struct StubScanIndex {
  std::vector<ExternalGlobal> annotated;
  std::vector<StubFunctionReturns> returns;
  std::vector<StubClass> classes;
  std::vector<std::filesystem::path> class_paths;
  Referrers referrers;

  // The entries of `returns` without a built name, in order. A `leaf_start` past its path's
  // end or inside a character stops with an invariant error.
  std::vector<StubReturnsView> function_returns() const;

  // Checks every invariant a built index holds (the loader runs it on a decoded index); the
  // failure names the first fault found.
  platform::Result<void> validate() const;

  friend bool operator==(const StubScanIndex&, const StubScanIndex&) = default;
};

// The site of a stub class: borrowed from the loaded index, which outlives it.
struct StubClassLocation {
  const std::filesystem::path* path = nullptr;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Class name -> the site of its first stub declaration; only classes with a site.
struct ScanIndex {
  std::unordered_map<std::string_view, StubClassLocation> class_sites;

  static ScanIndex from_stub_index(const StubScanIndex& index);
};

}  // namespace orvane::engine::annotations
