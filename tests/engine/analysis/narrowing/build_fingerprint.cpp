// Test helper: an IR build's writes as one text, in a fixed order.
#include "build_fingerprint.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/ir/dump_ir.hpp"
#include "engine/analysis/ir/expr_printer.hpp"
#include "platform/text_sink.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The root goes in by symbol index, not by name, so two locals that share a name stay apart. A
// path on symbol 3 with the names a and b gives "s3.a.b".
std::string target_text(const FactTarget& t) {
  std::string s = "s" + std::to_string(t.root().value());
  if (const auto* path = t.as_path())
    for (const std::string& name : path->names) s += "." + name;
  return s;
}

// One sorted line per scope of a fact map.
template <class Map, class Entry>
void add_map(std::string& out, const char* title, const Map& map, Entry entry) {
  // Items are sorted within a scope and lines across scopes, so the order in which the map yields
  // them never shows. Lines sort as text: scope10 comes before scope2. A scope whose inner set is
  // empty still gets a line, while an empty map adds none.
  std::vector<std::string> lines;
  for (const auto& [scope, inner] : map) {
    std::vector<std::string> items;
    for (const auto& item : inner) items.push_back(entry(item));
    std::sort(items.begin(), items.end());
    std::string line = std::string(title) + " scope" + std::to_string(scope.value()) + ":";
    for (const std::string& i : items) line += " " + i;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& l : lines) out += l + "\n";
}

// Ids are sorted as numbers before they are printed. An empty set still gives a line with the
// title alone.
template <class Set>
std::string id_list(const char* title, const Set& set) {
  std::vector<std::uint64_t> ids;
  for (const auto& id : set) ids.push_back(id.value());
  std::sort(ids.begin(), ids.end());
  std::string s = title;
  for (std::uint64_t id : ids) s += " " + std::to_string(id);
  return s + "\n";
}

}  // namespace

// Sections follow each other in a fixed order, each line opening with its own label, so a mismatch
// between two texts points at the record that differs.
std::string build_fingerprint(const AnalysisContext& ctx) {
  platform::StringSink sink;
  ir::dump_ir(ctx, sink);
  std::string out = sink.take() + appended(ctx);
  const ScopeFacts& f = ctx.facts;
  add_map(out, "non_nil", f.non_nil, target_text);
  add_map(out, "truthy", f.truthy, target_text);
  add_map(out, "narrowed", f.narrowed_types,
          [](const auto& e) { return target_text(e.first) + "=" + core::to_debug_string(e.second); });
  add_map(out, "excluded", f.excluded_types,
          [](const auto& e) { return target_text(e.first) + "=" + core::to_debug_string(e.second); });
  // The two ids of the key and the version make one line, such as "narrowed_version 4/0=2", sorted
  // as text like the maps above.
  std::vector<std::string> versions;
  for (const auto& [key, version] : f.narrowed_versions)
    versions.push_back(std::to_string(key.first.value()) + "/" + std::to_string(key.second.value()) + "=" +
                       std::to_string(version));
  std::sort(versions.begin(), versions.end());
  for (const std::string& v : versions) out += "narrowed_version " + v + "\n";
  out += id_list("truthy_before_assignment", f.truthy_before_assignment);
  out += id_list("conditional", ctx.conditional_exprs);
  out += id_list("guarded_callees", ctx.guarded_callees);
  out += id_list("guarded_accesses", ctx.guarded_accesses);
  std::vector<std::string> flavors;
  for (const auto& [id, set] : ctx.expr_flavors)
    flavors.push_back(std::to_string(id.value()) + "=" + std::to_string(set.bits()));
  std::sort(flavors.begin(), flavors.end());
  for (const std::string& l : flavors) out += "expr_flavor " + l + "\n";
  // The ranges are not sorted: they print in the order the context holds them, so two builds that
  // record the same ranges in another order give different texts.
  for (const FlavorRange& r : ctx.flavor_guarded_ranges)
    out += "flavor_range " + std::to_string(r.start) + ".." + std::to_string(r.end) + "=" +
           std::to_string(r.flavors.bits()) + "\n";
  // Of the cleared entries and the fields only the counts are printed. Two ranges that clear
  // different names but equally many look alike here, so a test that depends on the contents has
  // to compare the ranges themselves.
  for (const SecretRange& r : ctx.narrowing.secret_ranges)
    out += "secret_range " + std::to_string(r.start) + ".." + std::to_string(r.end) + " scope" +
           std::to_string(r.scope.value()) + " cleared" + std::to_string(r.context.cleared.size()) + " fields" +
           std::to_string(r.context.fields.size()) + " all" + std::to_string(r.context.all_cleared) + "\n";
  for (const BinaryOpSite& s : ctx.binary_op_sites)
    out += "binary_site " + std::to_string(s.expr.value()) + " " + std::to_string(s.start) + ".." +
           std::to_string(s.end) + "\n";
  return out;
}

}  // namespace orvane::engine::analysis::testing
