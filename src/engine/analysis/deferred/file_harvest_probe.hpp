// Whether a writer file's cached harvest can be reused for the keys being resolved.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"

namespace orvane::engine::analysis::model {
struct PreResolvedGlobals;
}

namespace orvane::engine::analysis::deferred {

// None: nothing recorded or cached for the file. Clean: every key its analysis asked for
// is resolved now, or covered by the file itself or a writer in progress on this thread.
// Stale: the harvest is there, but some key it used is not covered.
enum class HarvestFreshness : std::uint8_t { None, Clean, Stale };

struct FileHarvestProbe {
  HarvestFreshness state = HarvestFreshness::None;
  std::optional<DeferredState::HarvestPair> harvest;  // set unless the state is None
};

// `scope` may be null.
FileHarvestProbe probe_file_harvest(const model::PreResolvedGlobals& index, std::string_view path,
                                    std::span<const DeferredKey> resolving, const WriterGroupScope* scope);

}  // namespace orvane::engine::analysis::deferred
