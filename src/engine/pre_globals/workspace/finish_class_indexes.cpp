// The class indexes of a workspace layer, built from the declared classes in list order.
#include "engine/pre_globals/workspace/finish_class_indexes.hpp"

#include <algorithm>
#include <string_view>

#include "core/path_key.hpp"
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
  push_unique_location(out.class_declaration_sites[d.name], at);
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

// A field site: its name is a view of the declaration's own member text.
using FinishFieldSite = std::pair<std::string_view, syntax::TextRange>;

// One declaration's fields, a run of the shared site list in key order, and its file (the
// declaration's own path text). One list for all declarations: a list of its own per
// declaration paid an allocation each.
struct FinishDeclaredFields {
  const annotations::ClassDeclaration* declaration = nullptr;
  const std::string* path = nullptr;
  std::size_t first = 0;
  std::size_t last = 0;
};

// The file's list takes the fields in list order; the sites wait for all of them.
void finish_add_file_fields(ClassIndexes& out, FinishFileFieldsCursor& cursor, const annotations::ClassDeclaration& d,
                            std::vector<FinishDeclaredFields>& declared, std::vector<FinishFieldSite>& sites) {
  if (!d.origin) return;
  if (d.member_ranges.empty()) return;
  FinishDeclaredFields& entry = declared.emplace_back();
  entry.declaration = &d;
  entry.path = &d.origin->native();
  entry.first = sites.size();
  for (const auto& [name, range] : d.member_ranges) sites.emplace_back(name, range);
  entry.last = sites.size();
  const auto run = sites.begin() + static_cast<std::ptrdiff_t>(entry.first);
  std::sort(run, sites.end(), [](const FinishFieldSite& a, const FinishFieldSite& b) { return a.first < b.first; });
  // The file's list is looked up once per declaration, not once per member, and grown once.
  std::vector<std::pair<std::string, std::string>>& file_fields = finish_file_fields(out, cursor, *entry.path);
  const std::size_t wanted = file_fields.size() + (entry.last - entry.first);
  if (wanted > file_fields.capacity()) file_fields.reserve(std::max(wanted, 2 * file_fields.capacity()));
  for (auto it = run; it != sites.end(); ++it) file_fields.emplace_back(d.name, it->first);
}

// The sites go in by class name (list order among one class's declarations, so the last one's
// site stays), and so in key order but where one class is declared twice: each key joins the
// end of the map, where the hint costs one comparison and no tree walk.
void finish_add_field_sites(ClassIndexes& out, const std::vector<FinishDeclaredFields>& declared,
                            const std::vector<FinishFieldSite>& fields) {
  std::vector<const FinishDeclaredFields*> by_name;
  by_name.reserve(declared.size());
  for (const FinishDeclaredFields& entry : declared) by_name.push_back(&entry);
  std::stable_sort(by_name.begin(), by_name.end(), [](const FinishDeclaredFields* a, const FinishDeclaredFields* b) {
    return a->declaration->name < b->declaration->name;
  });
  // Made in their nodes (no key pair or site to move there); a key met before takes the new site.
  // The end is the hint every time: stepping an iterator past the last node climbs the tree.
  auto& sites = out.class_field_sites;
  for (const FinishDeclaredFields* entry : by_name) {
    for (std::size_t i = entry->first; i < entry->last; ++i) {
      const FinishFieldSite& field = fields[i];
      const std::size_t before = sites.size();
      const auto at = sites.emplace_hint(sites.end(), std::piecewise_construct,
                                         std::forward_as_tuple(entry->declaration->name, field.first),
                                         std::forward_as_tuple());
      if (sites.size() == before) {
        at->second = model::ClassFieldSite{*entry->path, pack_field_range(field.second)};
      } else {
        at->second.path = *entry->path;
        at->second.range = pack_field_range(field.second);
      }
    }
  }
}

void finish_add_class_files(ClassIndexes& out, const annotations::ClassDeclaration& d) {
  std::vector<model::WriterEntry>& files = out.declared_class_files[d.name];
  if (d.origin) finish_add_class_file(files, d.origin->native(), 0);
  // Members declared in the declaration's own file (the usual case) add nothing: the list
  // holds that path already, so the members are put in key order only when one is elsewhere.
  const bool all_in_origin = d.origin && std::all_of(d.member_origins.begin(), d.member_origins.end(), [&](const auto& entry) {
                               return entry.second.native() == d.origin->native();
                             });
  if (all_in_origin) return;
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

bool finish_path_less(std::string_view a, std::string_view b) { return core::path_key_compare(a, b) < 0; }

ClassIndexes collect_class_indexes(const model::PreResolvedGlobals& stub_store,
                                   std::span<const annotations::ClassDeclaration> classes,
                                   const annotations::GlobalLists& globals) {
  ClassIndexes out;
  // Sized once for one entry per declaration: grown instead, each map rehashed its keys
  // (the file map's path hash is long) about a dozen times.
  out.class_declaration_sites.reserve(classes.size());
  out.file_class_fields.reserve(classes.size());
  out.declared_class_files.reserve(classes.size());
  out.constructor_method_names = stub_store.constructor_method_names;
  for (const annotations::ClassDeclaration& d : classes)
    out.constructor_method_names.insert(d.constructor_names.begin(), d.constructor_names.end());

  // Shared, not copied: a workspace adds few classes to the stub store's thousands.
  out.class_locations = stub_store.class_locations;
  for (const annotations::ClassDeclaration& d : classes) finish_add_class_sites(out, d);
  FinishFileFieldsCursor cursor;
  std::vector<FinishDeclaredFields> declared;
  declared.reserve(classes.size());
  std::size_t field_count = 0;
  for (const annotations::ClassDeclaration& d : classes) field_count += d.member_ranges.size();
  std::vector<FinishFieldSite> fields;
  fields.reserve(field_count);
  for (const annotations::ClassDeclaration& d : classes) finish_add_file_fields(out, cursor, d, declared, fields);
  finish_add_field_sites(out, declared, fields);
  for (const annotations::ClassDeclaration& d : classes) finish_add_class_files(out, d);
  finish_add_field_writer_files(out, globals);
  finish_order_class_files(out);
  return out;
}

}  // namespace orvane::engine::pre_globals::workspace
