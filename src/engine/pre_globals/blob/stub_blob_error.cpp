// Texts of the main stub blob's read errors.
#include "engine/pre_globals/blob/stub_blob_error.hpp"

#include <fmt/format.h>

#include "engine/pre_globals/blob/stub_blob_frames.hpp"

namespace orvane::engine::pre_globals::blob {

// Builds the read errors through one factory for each kind, each filling only the members its kind
// uses, and turns them into text on demand. The single detail string holds a message or a path
// depending on the kind, so text() has to choose its wording by kind.
PrecomputedStubsError PrecomputedStubsError::not_found(std::string message, bool absent) {
  PrecomputedStubsError error(Kind::NotFound, std::move(message));
  error.absent_ = absent;
  return error;
}

PrecomputedStubsError PrecomputedStubsError::lfs_pointer(std::string path) {
  return PrecomputedStubsError(Kind::LfsPointer, std::move(path));
}

PrecomputedStubsError PrecomputedStubsError::version_mismatch(std::uint32_t magic, std::uint32_t version) {
  // The detail stays empty, since this text is made from the two numbers: magic 0x10 and version 3
  // appear as "got 0x10/v3".
  PrecomputedStubsError error(Kind::VersionMismatch, {});
  error.magic_ = magic;
  error.version_ = version;
  return error;
}

PrecomputedStubsError PrecomputedStubsError::corrupt(std::string message) {
  return PrecomputedStubsError(Kind::Corrupt, std::move(message));
}

std::string PrecomputedStubsError::text() const {
  // There is no default case, so a compiler that checks switches can point out a kind added
  // without a text.
  switch (kind_) {
    case Kind::NotFound: return "precomputed stubs not found: " + detail_;
    case Kind::LfsPointer:
      return detail_ +
             " is a Git LFS pointer file, not the WoW API stub data: it comes from a checkout made without Git "
             "LFS. Install Git LFS (https://git-lfs.com) and run `git lfs install` and then `git lfs pull` in "
             "that checkout";
    case Kind::VersionMismatch:
      // The expected magic is written the way the found first word is.
      return fmt::format("precomputed stubs blob version mismatch (got {:#x}/v{}, expected {:#x}/v{}) \u2014 run {}",
                         magic_, version_, STUB_BLOB_MAGIC_WORD, STUB_BLOB_VERSION, REGENERATE_HINT);
    case Kind::Corrupt:
      return fmt::format("precomputed stubs blob is corrupt ({}) \u2014 run {}", detail_, REGENERATE_HINT);
  }
  // Reached only if kind_ holds none of the listed values.
  return {};
}

}  // namespace orvane::engine::pre_globals::blob
