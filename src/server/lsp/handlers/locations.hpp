// Navigation targets in other files as LSP locations: which text the offsets belong to,
// the file's text as the editor will show it, and the offset maps between the two, cached
// for one request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/external_location.hpp"
#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/offset_map.hpp"

namespace orvane::server::lsp {

using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

// Which text a target's offsets were taken from.
struct TextSource {
  enum class Kind : std::uint8_t { Current, Disk, Text };
  Kind kind = Kind::Current;
  std::shared_ptr<const std::string> text;

  static TextSource current() { return {}; }
  static TextSource disk() { return {Kind::Disk, nullptr}; }
  static TextSource of(std::shared_ptr<const std::string> text) { return {Kind::Text, std::move(text)}; }
  // Two texts are the same source only as one object: comparing contents per target would
  // cost what the cache saves.
  friend bool operator==(const TextSource& a, const TextSource& b) {
    return a.kind == b.kind && (a.kind != Kind::Text || a.text == b.text);
  }
};

// The text a location is reported against, with its line table.
class TargetFile {
 public:
  TargetFile(std::string text, std::string uri, bool from_disk)
      : text_(std::move(text)), lines_(text_), uri_(std::move(uri)), from_disk_(from_disk) {}

  const std::string& text() const { return text_; }
  const LineTable& lines() const { return lines_; }
  const std::string& uri() const { return uri_; }
  // False for an open document's text; true for a file read from disk or an embedded stub.
  bool from_disk() const { return from_disk_; }
  // Hashed on first use only: most targets never ask.
  std::uint64_t content_hash() const;

 private:
  std::string text_;
  LineTable lines_;
  std::string uri_;
  bool from_disk_ = false;
  mutable std::optional<std::uint64_t> hash_;
};

// The text and URI of one file: the open document's analysed text, else the file on disk,
// else the embedded stub file written out under the materialization folder.
std::optional<TargetFile> load_target_file(const std::filesystem::path& path, const OpenDocuments* documents);

// Lives for one request: every file is loaded once and every (file, source) map built once.
class LocationResolver {
 public:
  // Without open documents, editor texts are never used.
  explicit LocationResolver(const OpenDocuments* documents, bool utf8);

  const OpenDocuments* open_documents() const { return documents_; }
  bool utf8() const { return utf8_; }
  // How many files were loaded (found or not) so far.
  std::size_t files_loaded() const { return files_.size(); }

  // The cached file and the map from `source` into its text (null: the offsets stay).
  struct Resolved {
    const TargetFile* file;
    const OffsetMap* map;
  };
  std::optional<Resolved> resolve(const std::string& path, const TextSource& source);
  const TargetFile* file(const std::string& path);

 private:
  struct MapEntry {
    TextSource source;
    std::optional<OffsetMap> map;
  };
  const OpenDocuments* documents_;
  bool utf8_;
  // unique_ptr: entries keep their address while the tables grow.
  std::unordered_map<std::string, std::unique_ptr<TargetFile>> files_;
  std::unordered_map<std::string, std::vector<std::unique_ptr<MapEntry>>> maps_;
};

// The cached step shared by the operations below; none when the file cannot be loaded.
std::optional<LocationResolver::Resolved> resolve_target_file(LocationResolver& resolver, const std::string& path,
                                                              const TextSource& source);

// A stored location elsewhere. Its offsets belong to the text pinned for the file when the
// editor opened it, else to the file on disk. `pinned` may be null.
std::optional<Location> target_to_location(LocationResolver& resolver, const core::ExternalLocation& target,
                                           const engine::pre_globals::blob::StubFileContents* pinned);

// The byte range of `source`'s text carried into the file's reported text, as positions.
std::optional<Location> target_range_to_location(LocationResolver& resolver, const std::string& path,
                                                 std::uint32_t start, std::uint32_t end, const TextSource& source);

// One offset of `text` (else of the disk text) carried into the file's reported text,
// limited to its length.
std::optional<std::uint32_t> map_offset_into_target_file(LocationResolver& resolver, const std::string& path,
                                                         std::uint32_t offset,
                                                         const std::shared_ptr<const std::string>& text);

// The file's disk text, as the object the state's workspace text table holds when the
// contents are equal.
std::shared_ptr<const std::string> read_disk_text_shared(const ServerState& state, const std::filesystem::path& path);

}  // namespace orvane::server::lsp
