// A file's protocol diagnostics kept in a compact byte form, read back as the same JSON.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane::server::lsp {

// The warm-up keeps one list per workspace file for as long as the server runs; as JSON
// values those lists were most of its memory. Records of the usual shape are packed field by
// field; anything else is kept as MessagePack, so every JSON value reads back unchanged.
class StoredDiagnostics {
 public:
  StoredDiagnostics() = default;
  // A list of diagnostic records; a value that is not an array is kept as it is.
  explicit StoredDiagnostics(const nlohmann::json& records);

  nlohmann::json to_json() const;

  // Whether this holds the empty list (also what a default-made one holds).
  bool empty_list() const { return bytes_.empty(); }
  std::size_t byte_size() const { return bytes_.size(); }

  friend bool operator==(const StoredDiagnostics&, const StoredDiagnostics&) = default;

 private:
  std::string bytes_;
};

}  // namespace orvane::server::lsp
