// The stand-in retail UI source's tooltip data handler: hand-made pairs plus seeded ones,
// with the documentation of the generated getters.
#pragma once

#include <cstddef>
#include <filesystem>

namespace orvane::stand_ins {

// Generated pairs beside the hand-made ones; the regeneration wants at least 50 in all.
inline constexpr std::size_t STAND_IN_GENERATED_TOOLTIP_PAIRS = 56;

// Writes TooltipDataHandler.lua and the generated getters' documentation file below `tree`.
void add_tooltip_handler_bulk(const std::filesystem::path& tree);

}  // namespace orvane::stand_ins
