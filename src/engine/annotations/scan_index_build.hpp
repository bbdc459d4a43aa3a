// Building the stub scan index from the second scan of the stub files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"

namespace orvane::engine::annotations {

// Referenced type name -> the names that refer to it.
using ReferencedBy = std::unordered_map<std::string, std::unordered_set<std::string>>;

// Every part is a copy; both inputs are in scan order and only read.
StubScanIndex build_stub_scan_index(std::span<const ExternalGlobal> globals,
                                    std::span<const ClassDeclaration> classes);

// The stub classes and the distinct files of their sites, in order of first use.
std::pair<std::vector<StubClass>, std::vector<std::filesystem::path>> build_stub_classes(
    std::span<const ClassDeclaration> classes);

// The compressed name graph of `referenced_by`.
Referrers build_referrers(const ReferencedBy& referenced_by);

// Appends the positions of `referrers` in the sorted `names` to `edges`, ascending.
void referrer_ids(std::span<const std::string> names, const std::unordered_set<std::string>& referrers,
                  std::vector<std::uint32_t>& edges);

}  // namespace orvane::engine::annotations
