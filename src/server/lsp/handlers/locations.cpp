// Navigation targets in other files as LSP locations, and the disk texts pinned at open.
#include "server/lsp/handlers/locations.hpp"

#include <system_error>

#include "core/sip_hash.hpp"
#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "server/lsp/positions.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {

namespace blob = engine::pre_globals::blob;

// The hash can be kept because the text has no setter. This const method writes `hash_` without a
// lock, so callers must not share one object between threads.
std::uint64_t TargetFile::content_hash() const {
  if (!hash_) hash_ = core::hash_bytes_sip13(text_);
  return *hash_;
}

// The order of the three sources is the rule here: an open document hides the disk file, and a
// disk file hides the embedded stub of the same path.
std::optional<TargetFile> load_target_file(const std::filesystem::path& path, const OpenDocuments* documents) {
  if (documents) {
    if (auto uri = path_to_file_uri(path.string())) {
      auto key = canonical_uri_text(*uri);
      // When the URI has no canonical form, the lookup falls back to its plain text.
      auto it = documents->find(key ? *key : *uri);
      // The analysed text: the one every offset of its analysis belongs to.
      if (it != documents->end()) return TargetFile(it->second.text, *uri, false);
    }
  }
  std::error_code ec;
  // A file that exists but can't be read ends the search with nothing; it doesn't fall through to
  // the stub. The error code overload reports a failed check without throwing, and that case does
  // go on to the stub.
  if (std::filesystem::exists(path, ec) && !ec) {
    auto read = syntax::read_source_file(path);
    if (!read) return std::nullopt;
    auto uri = path_to_file_uri(path.string());
    if (!uri) return std::nullopt;
    return TargetFile(std::move(read).value(), *uri, true);
  }
  auto text = blob::STUB_FILE_CONTENTS.table().get(path.string());
  if (!text) return std::nullopt;
  const std::filesystem::path dir = blob::stub_materialize_dir();
  // A folder that cannot be written still names the file the editor would open.
  (void)blob::materialize_stub_file(dir, path.string(), *text);
  auto uri = path_to_file_uri((dir / path).string());
  if (!uri) return std::nullopt;
  // Marked as from disk, so `resolve` leaves offsets of a `Disk` source unmapped for a stub.
  return TargetFile(*text, *uri, true);
}

LocationResolver::LocationResolver(const OpenDocuments* documents, bool utf8) : documents_(documents), utf8_(utf8) {}

const TargetFile* LocationResolver::file(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    auto loaded = load_target_file(path, documents_);
    // A failed load is stored as null, so a missing file is tried once per resolver and later
    // calls get the same null.
    it = files_.emplace(path, loaded ? std::make_unique<TargetFile>(std::move(*loaded)) : nullptr).first;
  }
  return it->second.get();
}

std::optional<LocationResolver::Resolved> LocationResolver::resolve(const std::string& path,
                                                                    const TextSource& source) {
  const TargetFile* target = file(path);
  if (!target) return std::nullopt;
  // Reached only once the file has loaded, so paths that failed get no map list.
  auto& entries = maps_[path];
  for (const auto& entry : entries) {
    // An entry without a map is a hit too: it records that the offsets stay as they are, which
    // saves reading and comparing the texts again.
    if (entry->source == source) return Resolved{target, entry->map ? &*entry->map : nullptr};
  }
  auto entry = std::make_unique<MapEntry>();
  entry->source = source;
  switch (source.kind) {
    case TextSource::Kind::Current:
      break;
    case TextSource::Kind::Disk:
      // Text that came from disk is already what the offsets refer to. Only an open document's
      // text needs the second read, to compare the disk version with the editor's.
      if (!target->from_disk()) {
        auto disk = syntax::read_source_file(path);
        // If the read fails or the texts are equal, no map is made and the offsets pass through
        // unchanged.
        if (disk && disk.value() != target->text()) entry->map = OffsetMap::build(disk.value(), target->text());
      }
      break;
    case TextSource::Kind::Text:
      // Contents are compared here once per source object, so a pinned text equal to the reported
      // one costs no map.
      if (source.text && *source.text != target->text()) entry->map = OffsetMap::build(*source.text, target->text());
      break;
  }
  entries.push_back(std::move(entry));
  // `entry` is null after the move, so the result is read back through the list. Its map pointer
  // refers to the stored entry and lasts as long as the resolver.
  const auto& made = *entries.back();
  return Resolved{target, made.map ? &*made.map : nullptr};
}

std::optional<LocationResolver::Resolved> resolve_target_file(LocationResolver& resolver, const std::string& path,
                                                              const TextSource& source) {
  return resolver.resolve(path, source);
}

std::optional<Location> target_range_to_location(LocationResolver& resolver, const std::string& path,
                                                 std::uint32_t start, std::uint32_t end, const TextSource& source) {
  auto resolved = resolve_target_file(resolver, path, source);
  if (!resolved) return std::nullopt;
  std::size_t from = start, to = end;
  // Mapping has to come before the conversion to positions, because the line table below belongs
  // to the reported text and not to the source text.
  if (resolved->map) std::tie(from, to) = resolved->map->map_range(from, to);
  const TargetFile& file = *resolved->file;
  return Location{file.uri(), offsets_to_range(file.text(), file.lines(), from, to, resolver.utf8())};
}

std::optional<Location> target_to_location(LocationResolver& resolver, const core::ExternalLocation& target,
                                           const blob::StubFileContents* pinned) {
  // `analyzed_in` names the file whose analysis made the record, not a version of its text,
  // so it cannot choose between texts here.
  const std::string& path = target.path;
  // The pinned object itself becomes the source, not a copy: `TextSource` compares texts by
  // pointer, so further targets in this file find the map already built.
  auto text = pinned ? pinned->get(path) : nullptr;
  const TextSource source = text ? TextSource::of(std::move(text)) : TextSource::disk();
  return target_range_to_location(resolver, path, target.start, target.end, source);
}

std::optional<std::uint32_t> map_offset_into_target_file(LocationResolver& resolver, const std::string& path,
                                                         std::uint32_t offset,
                                                         const std::shared_ptr<const std::string>& text) {
  auto resolved = resolve_target_file(resolver, path, text ? TextSource::of(text) : TextSource::disk());
  if (!resolved) return std::nullopt;
  std::size_t mapped = offset;
  // A single offset is mapped as an empty range, and the start of the result is taken.
  if (resolved->map) mapped = resolved->map->map_range(offset, offset).first;
  const std::size_t length = resolved->file->text().size();
  // The limit also applies without a map: offset 12 in a text of 10 bytes gives 10, the end of the
  // text.
  return static_cast<std::uint32_t>(mapped < length ? mapped : length);
}

std::shared_ptr<const std::string> read_disk_text_shared(const ServerState& state, const std::filesystem::path& path) {
  auto read = syntax::read_source_file(path);
  if (!read) return nullptr;
  auto known = state.shared_texts_by_file.find(path.string());
  // Equal contents return the table's own object, so the text isn't held twice and pointer
  // comparison sees one source. Different contents, or no entry, give a new object.
  if (known != state.shared_texts_by_file.end() && known->second && *known->second == read.value()) {
    return known->second;
  }
  return std::make_shared<const std::string>(std::move(read).value());
}

void ServerState::pin_opened_file_text(const std::filesystem::path& path) {
  // Files without an entry in the shared text table are never pinned here.
  if (!shared_texts_by_file.contains(path.string())) return;
  // Only the main loop pins, so the test and the insert below cannot race another pin.
  if (pinned_file_texts->get(path.string())) return;
  // A failed read pins nothing, so a later opening can try again.
  if (auto text = read_disk_text_shared(*this, path)) pinned_file_texts->insert(path.string(), std::move(text));
}

}  // namespace orvane::server::lsp
