// The paths of the stub bundle: every location and file path that would name a
// file of the generating machine in the blob.
#include <filesystem>
#include <utility>

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/shape_field_defs.hpp"

namespace orvane::engine::pre_globals::blob {

namespace {

using analysis::model::SharedMap;
using core::ExternalLocation;

// Visits or rewrites the paths held by a stub bundle: the location maps of the globals, the
// annotated globals and class paths of the scan index, and the definitions of shape fields. The
// const walk hands each path to a callback, and the mutable walk lets a callback change it and
// stores the result. Both go through the same sources in the same sequence, so a new source of
// paths has to be added to both, or paths would be seen but not rewritten.
template <class K, class Each>
void shared_locations(const SharedMap<K, ExternalLocation>& map, Each&& each) {
  map.for_each([&](K, const ExternalLocation& location) { each(location); });
}

// A shared map rebuilt as a fresh base of its visible entries, changed on the way.
template <class K, class V, class Change>
void rebuild_shared(SharedMap<K, V>& map, Change&& change) {
  typename SharedMap<K, V>::Map entries = map.to_map();
  // Only the values are changed; the keys stay as they were, so no two entries can collide.
  for (auto& entry : entries) change(entry.second);
  map = SharedMap<K, V>::from_map(std::move(entries));
}

void rewrite_path(std::filesystem::path& path, const std::function<void(std::string&)>& rewrite) {
  std::string text = path.string();
  rewrite(text);
  path = std::move(text);
}

}  // namespace

void PrecomputedStubs::for_each_path(const std::function<void(const std::string&)>& visit) const {
  const auto location = [&](const ExternalLocation& at) { visit(at.path); };
  shared_locations(globals.symbol_locations, location);
  shared_locations(globals.function_locations, location);
  for (const auto& entry : globals.class_locations) location(entry.second);
  for (const auto& entry : globals.alias_locations) location(entry.second);
  // The values here are maps themselves, so the locations sit one level deeper than in the maps
  // above.
  globals.field_locations.for_each([&](auto, const auto& fields) {
    for (const auto& entry : fields) location(entry.second);
  });
  for (const auto& entry : globals.event_locations) {
    for (const auto& inner : entry.second) location(inner.second);
  }
  for (const annotations::ExternalGlobal& global : scan_index.annotated) {
    // A global without a source path is skipped and the callback is not called for it.
    if (global.source_path) visit(global.source_path->string());
  }
  for (const std::filesystem::path& path : scan_index.class_paths) visit(path.string());
  for_each_shape_def_path(globals, visit);
}

void PrecomputedStubs::for_each_path_mut(const std::function<void(std::string&)>& rewrite) {
  const auto location = [&](ExternalLocation& at) {
    // The callback edits a std::string, so the path is copied out, changed and assigned back.
    std::string text = at.path;
    rewrite(text);
    at.path = text;
  };
  rebuild_shared(globals.symbol_locations, location);
  rebuild_shared(globals.function_locations, location);
  for (auto& entry : globals.class_locations.write()) location(entry.second);
  for (auto& entry : globals.alias_locations) location(entry.second);
  // The inner maps belong to the copy that rebuild_shared makes, so they can be changed in place
  // before the new base is built from it.
  rebuild_shared(globals.field_locations, [&](auto& fields) {
    for (auto& entry : fields) location(entry.second);
  });
  for (auto& entry : globals.event_locations) {
    for (auto& inner : entry.second) location(inner.second);
  }
  for (annotations::ExternalGlobal& global : scan_index.annotated) {
    // The path block may be shared with other records: rewrite a copy and point at it.
    if (!global.source_path) continue;
    std::filesystem::path path = *global.source_path;
    rewrite_path(path, rewrite);
    global.source_path = std::move(path);
  }
  for (std::filesystem::path& path : scan_index.class_paths) rewrite_path(path, rewrite);
  rewrite_shape_def_paths(globals, rewrite);
}

}  // namespace orvane::engine::pre_globals::blob
