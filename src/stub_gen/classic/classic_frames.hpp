// The named frames of every branch's UI XML that no stub defines, and the parent
// classes of defined frames that the XML types more specifically.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/flavor.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/xml_frames/global_frames.hpp"

namespace orvane::stub_gen {

// What one clone root's UI XML names: its frames with their mixins, and the fields
// its templates give them.
struct FrameRootScan {
  XmlGlobalFrameScan frames;
  ClassFieldTypes fields;
};

// Appends the frame globals and the parent-class corrections from the roots' scans
// (in root order; the first root typing a frame wins) and the fields that the Lua of
// `lua_roots` gives the frames; returns the frame flavor map as below.
FlavorMap write_frame_global_sections(std::vector<std::string>& lines, const std::vector<FrameRootScan>& scans,
                                      const std::vector<std::filesystem::path>& lua_roots,
                                      const std::vector<core::FlavorSet>& root_flavors, const NameSet& defined_names,
                                      const NameSet& override_classes);

// Scans every root's XML, then as write_frame_global_sections. Appends the frame globals and the parent-class corrections; returns the frames
// that some but not all roots name with the OR of those roots' flavors (empty when
// `root_flavors` does not have one entry per root).
FlavorMap append_frame_global_sections(std::vector<std::string>& lines, const std::vector<std::filesystem::path>& all_roots,
                                       const std::vector<core::FlavorSet>& root_flavors, const NameSet& defined_names,
                                       const NameSet& override_classes);

}  // namespace orvane::stub_gen
