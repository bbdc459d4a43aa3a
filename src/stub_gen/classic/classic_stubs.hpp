// ClassicGlobals.lua: what the classic branches have and retail lacks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/flavor.hpp"
#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/sources/branch_resources.hpp"
#include "stub_gen/sources/cvars_le.hpp"
#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {

struct ClassicStubs {
  std::string text;
  // Classic-only enumeration fields by enumeration name.
  EnumTables enums;
  // UI XML frame names to flavor bits.
  FlavorMap frame_flavors;
};

ClassicStubs generate_classic_stubs(const BranchResources& resources, const WikiPages& wiki,
                                    const std::vector<std::filesystem::path>& classic_roots,
                                    const std::optional<DocEnumerations>& retail_docs,
                                    const ScannedConstants& retail_framexml_constants, const LeConstants& le_values,
                                    const std::vector<std::filesystem::path>& all_roots,
                                    const std::vector<core::FlavorSet>& root_flavors);

}  // namespace orvane::stub_gen
