// Record operations on class declarations that the index tables feed.
#include "workspace/scan/class_field_merges.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "engine/annotations/recent_field_types.hpp"
#include "workspace/scan/class_record_merges.hpp"

namespace orvane::workspace {

namespace ann = engine::annotations;

bool add_discovered_field(ann::ClassDeclaration& klass, const ann::DiscoveredSelfField& field,
                          const std::filesystem::path& discovering_file) {
  ann::FieldDoc doc{field.field_name, ann::field_type_like_recent(klass.members, field.field_type), field.visibility};
  auto existing = std::find_if(klass.members.begin(), klass.members.end(),
                               [&](const ann::FieldDoc& f) { return f.name == field.field_name; });
  if (existing != klass.members.end()) {
    if (!klass.inferred_members.contains(field.field_name)) return false;
    *existing = std::move(doc);
    return true;
  }
  klass.members.push_back(std::move(doc));
  klass.member_ranges.emplace(field.field_name, field.name_range);
  klass.member_origins.emplace(field.field_name, discovering_file);
  if (field.inferred != 0) klass.inferred_members.insert(field.field_name);
  return true;
}

std::vector<ann::ClassDeclaration> merge_extra_classes(std::vector<ann::ClassDeclaration> main,
                                                       std::span<const ann::StubClass> stub_classes,
                                                       std::span<const ann::ClassDeclaration* const> further) {
  if (further.empty()) return main;
  // Room for every extra first: the set views the names of `main`, so no append may move them.
  main.reserve(main.size() + further.size());
  std::unordered_set<std::string_view> known;
  known.reserve(stub_classes.size() + main.size());
  for (const ann::StubClass& stub : stub_classes) known.insert(stub.name);
  for (const ann::ClassDeclaration& klass : main) known.insert(klass.name);
  // Only names of `main` as it was; appended classes are never merge targets.
  const std::size_t original = main.size();
  for (const ann::ClassDeclaration* extra : further) {
    if (!known.contains(extra->name)) {
      main.push_back(*extra);
      continue;
    }
    auto end = main.begin() + static_cast<std::ptrdiff_t>(original);
    auto target =
        std::find_if(main.begin(), end, [&](const ann::ClassDeclaration& c) { return c.name == extra->name; });
    if (target != end) workspace::merge_class_declaration(*target, *extra);
  }
  return main;
}

ann::ClassFieldSet collect_class_field_pairs(std::span<const ann::ClassDeclaration> classes) {
  ann::ClassFieldSet out;
  for (const ann::ClassDeclaration& klass : classes) {
    for (const ann::FieldDoc& field : klass.members) {
      if (!klass.inferred_members.empty() && klass.inferred_members.contains(field.name)) continue;
      out.emplace(klass.name, field.name);
    }
  }
  return out;
}

std::optional<std::string> root_name_of_global(const ann::ExternalGlobal& global) {
  switch (global.kind.kind()) {
    case ann::GlobalKindIndex::Function:
    case ann::GlobalKindIndex::Table:
    case ann::GlobalKindIndex::Value:
      return global.name.substr(0, global.name.find('.'));
    case ann::GlobalKindIndex::Method:
    case ann::GlobalKindIndex::Field:
    case ann::GlobalKindIndex::Member:
      return global.name;
    case ann::GlobalKindIndex::Alias:
      break;
  }
  return std::nullopt;
}

bool has_xml_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // ".xml" alone is a dot-name without an extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == "xml";
}

}  // namespace orvane::workspace
