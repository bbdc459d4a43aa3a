// Frame globals from the UI XML and parent-class corrections.
#include "stub_gen/classic/classic_frames.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/log.hpp"
#include "stub_gen/classic/frame_fields.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "stub_gen/xml_frames/global_frames.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Turns the named frames of the UI XML into Lua globals, and adds parent classes for frames that
// the stubs already define. This entry point only scans each root and hands the results on; the
// function below it merges them, works out flavors, gathers members from Lua and XML, and appends
// the text. Scans, roots and flavors are matched by position, so all three must keep the same root
// order. That order also settles conflicts, since the first root to type a frame wins.
FlavorMap append_frame_global_sections(std::vector<std::string>& lines, const std::vector<fs::path>& all_roots,
                                       const std::vector<core::FlavorSet>& root_flavors, const NameSet& defined_names,
                                       const NameSet& override_classes) {
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "Extracting frame globals from XML templates (all versions)...");
  std::vector<FrameRootScan> scans;
  scans.reserve(all_roots.size());
  for (const fs::path& root : all_roots) scans.push_back({collect_xml_global_frames(root), collect_xml_class_fields(root)});
  return write_frame_global_sections(lines, scans, all_roots, root_flavors, defined_names, override_classes);
}

FlavorMap write_frame_global_sections(std::vector<std::string>& lines, const std::vector<FrameRootScan>& scans,
                                      const std::vector<fs::path>& lua_roots,
                                      const std::vector<core::FlavorSet>& root_flavors, const NameSet& defined_names,
                                      const NameSet& override_classes) {
  std::map<std::string, std::string, std::less<>> frame_types;
  std::vector<NameSet> root_names;
  std::map<std::string, NameSet> mixin_sets;
  for (const FrameRootScan& scan : scans) {
    // A set is added for every scan, even one without frames, so that index i here stays the index
    // of the same root in root_flavors.
    NameSet& names = root_names.emplace_back();
    // Unordered in the scan; the names are only collected here, so its order never shows.
    for (const auto& [name, type] : scan.frames.frame_types) {
      names.insert(name);
      frame_types.try_emplace(name, type);
    }
    for (const auto& [name, mixins] : scan.frames.mixins) mixin_sets[name].insert(mixins.begin(), mixins.end());
  }

  FlavorMap frame_flavors;
  // Without exactly one flavor entry per root the indexes below would not correspond, so the map
  // is left empty and the rest of the work goes on.
  if (root_flavors.size() == root_names.size()) {
    for (const auto& [name, type] : frame_types) {
      core::FlavorSet mask;
      for (std::size_t i = 0; i < root_names.size(); ++i) {
        // With three roots and a frame named in the first and third, the mask is the flavors of
        // those two combined.
        if (root_names[i].contains(name)) mask |= root_flavors[i];
      }
      // Frames whose mask covers all flavors are left out, so a name missing from the map isn't
      // restricted to some flavors as far as this scan can tell.
      if (!mask.empty() && mask != core::FlavorSet::all()) frame_flavors.emplace(name, mask);
    }
    if (!frame_flavors.empty()) {
      platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Frame flavor map: {} non-universal entries",
                         frame_flavors.size());
    }
  }
  const std::map<std::string, std::vector<std::string>> mixins = sort_set_values(mixin_sets);
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Found {} unique named frames in XML, {} mixin tables referenced",
                     frame_types.size(), mixins.size());

  std::vector<std::pair<std::string, std::string>> frames;
  NameSet frame_names;
  // Splits off the frames no stub defines yet. The name set must be complete before the member
  // steps below, which use it to select the frames they work for.
  for (const auto& [name, type] : frame_types) {
    if (defined_names.contains(name)) continue;
    frames.emplace_back(name, type);
    frame_names.insert(name);
  }

  // The field scan wants each mixin's users, the XML gives each frame's mixins.
  MixinUsers mixin_users;
  // Turns the relation around: if frame A uses M and N and frame B uses M, the result is M with A
  // and B, and N with A.
  for (const auto& [frame, frame_mixins] : mixins) {
    for (const std::string& mixin : frame_mixins) mixin_users[mixin].push_back(frame);
  }
  std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>> members;
  for (auto& [frame, fields] : infer_frame_global_fields(lua_roots, frame_names, mixin_users)) {
    members.emplace(frame, std::move(fields));
  }
  // XML members come after those inferred from Lua and are added only when the name is new. A type
  // inferred from Lua therefore stays, and among the XML scans the earlier root wins.
  for (const FrameRootScan& scan : scans) {
    for (const auto& [name, xml_members] : scan.fields) {
      if (!frame_names.contains(name)) continue;
      auto& list = members[name];
      for (const auto& [member, type] : xml_members) {
        const bool known = std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == member; });
        if (!known) list.emplace_back(member, type);
      }
    }
  }
  if (!members.empty()) {
    platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Inferred fields/methods on {} frame globals from FrameXML Lua",
                       members.size());
  }

  if (!frames.empty()) {
    lines.emplace_back("-- Global frames (auto-extracted from wow-ui-source XML templates)");
    lines.emplace_back();
    for (const auto& [name, type] : frames) {
      // A frame with a members entry needs a class of its own to carry the fields. A Button named
      // Foo becomes class FooType with parent Button, and the global Foo gets type FooType.
      // Without an entry, Foo is typed as Button directly.
      if (const auto found = members.find(name); found != members.end()) {
        const std::string class_name = name + "Type";
        lines.push_back("---@class " + class_name + " : " + type);
        for (const auto& [member, member_type] : found->second) lines.push_back("---@field " + member + " " + member_type);
        lines.emplace_back();
        lines.push_back("---@type " + class_name);
      } else {
        lines.push_back("---@type " + type);
      }
      lines.push_back(name + " = nil");
      lines.emplace_back();
    }
    platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Emitted {} frame globals ({} with inferred fields/methods)",
                       frames.size(), members.size());
  }

  // Looks at the opposite group, frames that a stub defines already. Font and Frame are passed
  // over, as are classes listed as overrides, and a type equal to the name would make the class
  // its own parent.
  std::vector<std::pair<std::string, std::string>> corrections;
  for (const auto& [name, type] : frame_types) {
    if (defined_names.contains(name) && type != "Font" && type != "Frame" && type != name &&
        !override_classes.contains(name)) {
      corrections.emplace_back(name, type);
    }
  }
  if (!corrections.empty()) {
    lines.emplace_back("-- Parent-class corrections for vendor-defined frame globals");
    lines.emplace_back("-- (XML element type is more specific than vendor @class parent)");
    lines.emplace_back();
    for (const auto& [name, type] : corrections) {
      lines.push_back("---@class " + name + " : " + type);
      lines.emplace_back();
    }
    platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Parent-class corrections: {} frames", corrections.size());
  }
  return frame_flavors;
}

}  // namespace orvane::stub_gen
