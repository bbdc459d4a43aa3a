// The class indexes of a workspace layer, built from the declared classes in list order.
#include "engine/pre_globals/workspace/finish_class_indexes.hpp"

#include <algorithm>

#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

bool finish_class_files_hold(const std::vector<model::WriterEntry>& files, std::string_view path) {
  return std::any_of(files.begin(), files.end(),
                     [&](const model::WriterEntry& file) { return core::path_key_equal(file.path, path); });
}

// The path is copied only when it joins the list.
void finish_add_class_file(std::vector<model::WriterEntry>& files, std::string_view path, std::uint8_t tag) {
  if (!finish_class_files_hold(files, path)) files.push_back(model::WriterEntry{std::string(path), tag});
}

// Map entries by key, so that lists built from them do not follow hash order.
template <class Map>
std::vector<const typename Map::value_type*> finish_class_entries_by_key(const Map& map) {
  std::vector<const typename Map::value_type*> out;
  out.reserve(map.size());
  for (const auto& entry : map) out.push_back(&entry);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

void finish_add_class_sites(ClassIndexes& out, const annotations::ClassDeclaration& d) {
  if (!d.class_line || !d.origin) return;
  core::ExternalLocation at;
  at.path = d.origin->string();
  at.start = d.class_line->start;
  at.end = d.class_line->end;
  std::vector<core::ExternalLocation>& sites = out.class_declaration_sites[d.name];
  const bool known = std::any_of(sites.begin(), sites.end(), [&](const core::ExternalLocation& site) {
    return site.start == at.start && core::path_key_equal(site.path, at.path);
  });
  if (!known) push_unique_location(sites, at);
  out.class_locations.insert_or_assign(d.name, std::move(at));
}

// The last file's class-field list: declarations of one file come in a run, and a byte-equal
// path is the same file, so a run looks its list up once (the map's nodes stay put).
struct FinishFileFieldsCursor {
  const std::string* path = nullptr;
  std::vector<std::pair<std::string, std::string>>* fields = nullptr;
};

std::vector<std::pair<std::string, std::string>>& finish_file_fields(ClassIndexes& out, FinishFileFieldsCursor& cursor,
                                                                     const std::string& path) {
  if (cursor.fields == nullptr || path != *cursor.path) {
    auto it = out.file_class_fields.try_emplace(path).first;
    cursor.path = &it->first;
    cursor.fields = &it->second;
  }
  return *cursor.fields;
}

void finish_add_class_fields(ClassIndexes& out, FinishFileFieldsCursor& cursor, const annotations::ClassDeclaration& d) {
  if (!d.origin) return;
  if (d.member_ranges.empty()) return;
  const std::string path = d.origin->string();
  // The file's list is looked up once per declaration, not once per member, and grown once.
  std::vector<std::pair<std::string, std::string>>& file_fields = finish_file_fields(out, cursor, path);
  const std::size_t wanted = file_fields.size() + d.member_ranges.size();
  if (wanted > file_fields.capacity()) file_fields.reserve(std::max(wanted, 2 * file_fields.capacity()));
  // The fields come in key order, so each one's place is right after the one before: the hint
  // saves the tree walk (a wrong hint only costs the walk).
  auto hint = out.class_field_sites.end();
  for (const auto* entry : finish_class_entries_by_key(d.member_ranges)) {
    const auto& [field, range] = *entry;
    hint = out.class_field_sites.insert_or_assign(hint, {d.name, field},
                                                  model::ClassFieldSite{path, pack_field_range(range)});
    ++hint;
    file_fields.emplace_back(d.name, field);
  }
}

void finish_add_class_files(ClassIndexes& out, const annotations::ClassDeclaration& d) {
  std::vector<model::WriterEntry>& files = out.declared_class_files[d.name];
  if (d.origin) finish_add_class_file(files, d.origin->native(), 0);
  for (const auto* entry : finish_class_entries_by_key(d.member_origins)) finish_add_class_file(files, entry->second.native(), 0);
}

// Files that assign a field directly on a class's global (`Foo.x = 1`, not `Foo.a.x = 1`).
void finish_add_field_writer_files(ClassIndexes& out, const annotations::GlobalLists& globals) {
  if (out.declared_class_files.empty()) return;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* field = global.kind.as<annotations::global_kind::Field>();
    if (!field || !field->owner_path.empty() || !global.source_path) continue;
    auto it = out.declared_class_files.find(global.name);
    if (it != out.declared_class_files.end()) finish_add_class_file(it->second, global.source_path->native(), global.source_marker);
  }
}

void finish_order_class_files(ClassIndexes& out) {
  const auto by_path = [](const model::WriterEntry& a, const model::WriterEntry& b) {
    return finish_path_less(a.path, b.path);
  };
  for (auto it = out.declared_class_files.begin(); it != out.declared_class_files.end();) {
    if (it->second.empty()) {
      it = out.declared_class_files.erase(it);
      continue;
    }
    if (it->second.size() >= 2) std::stable_sort(it->second.begin(), it->second.end(), by_path);
    ++it;
  }
}

}  // namespace

std::uint64_t pack_field_range(syntax::TextRange range) {
  return (static_cast<std::uint64_t>(range.start) << 32) | static_cast<std::uint64_t>(range.end);
}

bool finish_path_less(std::string_view a, std::string_view b) {
  std::vector<std::string_view> left;
  std::vector<std::string_view> right;
  core::for_each_path_component(a, [&](std::string_view c) { left.push_back(c); });
  core::for_each_path_component(b, [&](std::string_view c) { right.push_back(c); });
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

ClassIndexes collect_class_indexes(const model::PreResolvedGlobals& stub_store,
                                   std::span<const annotations::ClassDeclaration> classes,
                                   const annotations::GlobalLists& globals) {
  ClassIndexes out;
  out.constructor_method_names = stub_store.constructor_method_names;
  for (const annotations::ClassDeclaration& d : classes)
    out.constructor_method_names.insert(d.constructor_names.begin(), d.constructor_names.end());

  out.class_locations = stub_store.class_locations;
  for (const annotations::ClassDeclaration& d : classes) finish_add_class_sites(out, d);
  FinishFileFieldsCursor cursor;
  for (const annotations::ClassDeclaration& d : classes) finish_add_class_fields(out, cursor, d);
  for (const annotations::ClassDeclaration& d : classes) finish_add_class_files(out, d);
  finish_add_field_writer_files(out, globals);
  finish_order_class_files(out);
  for (const annotations::ClassDeclaration& d : classes) {
    if (d.declared_field_names.empty()) continue;
    out.class_member_names[d.name].insert(d.declared_field_names.begin(), d.declared_field_names.end());
  }
  return out;
}

}  // namespace orvane::engine::pre_globals::workspace
