// The run of doc-comment lines directly above a line of a stub file.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace orvane::stub_gen {

// The index of the topmost line of the run of "---" lines (each at least three bytes)
// that ends right above line `index`, never looking above `lower`; `fallback` when the
// line above is no such line, or there is none.
std::optional<std::size_t> annotation_block_start(std::span<const std::string> lines, std::size_t lower,
                                                  std::size_t index, std::optional<std::size_t> fallback);

}  // namespace orvane::stub_gen
