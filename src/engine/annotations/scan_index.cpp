// Lookups over the loaded stub scan index, the check a decoded index passes, and the
// relevance test that decides which globals the index and the class scans keep.
#include "engine/annotations/scan_index.hpp"

#include <algorithm>
#include <string>

#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

namespace {

// Answers name, return-type and class-site queries over a stub scan index held in flat vectors,
// and checks that such an index is well formed. Lookups hand back spans, views and pointers into
// the index's own storage, so the index must stay alive and unchanged while they are in use.
// Validation reports the first fault as a failed result, while the lookups check the parts they
// touch again and stop with an invariant error.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `offset` lies within `text` and does not split a UTF-8 sequence.
bool on_char_boundary(std::string_view text, std::uint32_t offset) {
  // The bound is tested first because the next line reads `text[offset]`; an offset equal to the
  // size is accepted and gives an empty tail.
  if (offset > text.size()) return false;
  return offset == text.size() || !is_continuation_byte(text[offset]);
}

platform::Failure fault(std::string message) { return platform::fail("stub scan index: " + std::move(message)); }

// The order of the checks matters: the size check proves `offsets` is not empty, so `front`,
// `back` and `offsets[i + 1]` are readable below.
platform::Result<void> validate_referrers(const Referrers& r) {
  if (r.offsets.size() != r.names.size() + 1) {
    return fault("offsets hold " + std::to_string(r.offsets.size()) + " entries for " +
                 std::to_string(r.names.size()) + " names");
  }
  if (r.offsets.front() != 0) return fault("the first offset is not 0");
  if (r.offsets.back() != r.edges.size()) return fault("the last offset is not the edge count");
  // `lookup` runs a binary search, which needs sorted names; strict order also rules out
  // duplicates.
  for (std::size_t i = 1; i < r.names.size(); ++i) {
    if (!(r.names[i - 1] < r.names[i])) return fault("names are not strictly ascending at " + std::to_string(i));
  }
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    const std::uint32_t from = r.offsets[i];
    const std::uint32_t to = r.offsets[i + 1];
    if (to < from) return fault("offsets decrease at " + std::to_string(i + 1));
    // A matching last offset does not bound the middle ones: with 2 edges, offsets 0, 5, 2 reach
    // this test at the first name, before `edges` is read out of range.
    if (to > r.edges.size()) return fault("offset " + std::to_string(i + 1) + " passes the end of the edges");
    for (std::uint32_t k = from; k < to; ++k) {
      if (r.edges[k] >= r.names.size()) return fault("edge " + std::to_string(k) + " points past the names");
      if (k > from && r.edges[k - 1] >= r.edges[k]) {
        return fault("the referrers of name " + std::to_string(i) + " are not strictly ascending");
      }
    }
  }
  return platform::Result<void>::success();
}

}  // namespace

// One fact is enough. Types are searched last, and only those with a simple text can match the
// prefix.
bool ExternalGlobal::is_relevant_to_index() const {
  const RareGlobalFacts& r = rare();
  if (r.defclass || r.built_name || r.builds_field || r.generates_events || r.callback_event_arg || r.creates_global ||
      returns_enum) {
    return true;
  }
  return std::any_of(r.types.begin(), r.types.end(), [](const AnnotationType& type) {
    const std::string* text = type.simple_text();
    return text && text->starts_with(kBuiltPrefix);
  });
}

std::span<const std::uint32_t> Referrers::lookup(std::string_view name) const {
  const auto found = std::lower_bound(names.begin(), names.end(), name,
                                      [](const std::string& a, std::string_view b) { return a < b; });
  // `lower_bound` gives the first name not less than the wanted one, so an unknown name may land
  // on a neighbour and needs the equality test.
  if (found == names.end() || *found != name) return {};
  const auto i = static_cast<std::size_t>(found - names.begin());
  const std::uint32_t from = platform::checked_at(offsets, i, "Referrers::offsets");
  const std::uint32_t to = platform::checked_at(offsets, i + 1, "Referrers::offsets");
  platform::invariant(from <= to, "referrer offsets decrease");
  platform::invariant(to <= edges.size(), "referrer offsets pass the end of the edges");
  return std::span<const std::uint32_t>(edges).subspan(from, to - from);
}

std::vector<StubReturnsView> StubScanIndex::function_returns() const {
  std::vector<StubReturnsView> out;
  for (const StubFunctionReturns& entry : returns) {
    if (entry.built_name) continue;
    const std::string_view path = entry.path;
    // Checked before `substr`, which would throw for a start past the end. For path `a.b.c` and
    // leaf start 4 the leaf is `c`.
    platform::invariant(on_char_boundary(path, entry.leaf_start), "a leaf start lies on a character boundary of its path");
    out.push_back({path, path.substr(entry.leaf_start), &entry.returns});
  }
  return out;
}

platform::Result<void> StubScanIndex::validate() const {
  if (auto graph = validate_referrers(referrers); !graph) return graph;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const auto& site = classes[i].site;
    if (site && site->path_index >= class_paths.size()) {
      return fault("class " + std::to_string(i) + " names file " + std::to_string(site->path_index) + " of " +
                   std::to_string(class_paths.size()));
    }
  }
  for (std::size_t i = 0; i < returns.size(); ++i) {
    if (!on_char_boundary(returns[i].path, returns[i].leaf_start)) {
      return fault("the leaf start of return entry " + std::to_string(i) + " is not a character boundary of its path");
    }
  }
  return platform::Result<void>::success();
}

ScanIndex ScanIndex::from_stub_index(const StubScanIndex& index) {
  ScanIndex out;
  for (const StubClass& stub_class : index.classes) {
    if (!stub_class.site) continue;
    const StubClassSite& site = *stub_class.site;
    const auto& path = platform::checked_at(index.class_paths, site.path_index, "StubScanIndex::class_paths");
    // `try_emplace` keeps the first site when a name repeats. A declaration without a site was
    // skipped above, so a later one with a site can still supply it.
    out.class_sites.try_emplace(stub_class.name, StubClassLocation{&path, site.start, site.end});
  }
  return out;
}

}  // namespace orvane::engine::annotations
