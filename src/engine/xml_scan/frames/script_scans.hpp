// Light scans of handler text in UI XML: Mixin calls on self, and what OnLoad bodies do to self.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/xml_scan/frames/xml_scan_state.hpp"

namespace orvane::engine::xml_scan {

// Calls `Mixin(self, A, B)`: A and B join `referenced` and the nearest frame's mixins.
void scan_mixin_calls(std::vector<XmlElementEntry>& stack, std::set<std::string>& referenced, std::string_view text);

// An OnLoad body parsed as Lua: fields assigned on self (and on self:GetParent()) and global
// functions called with self first.
void scan_onload_script(std::vector<XmlElementEntry>& stack, std::string_view text);

}  // namespace orvane::engine::xml_scan
