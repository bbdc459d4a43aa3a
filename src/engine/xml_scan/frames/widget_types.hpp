// The widget type each UI XML element name stands for.
#pragma once

#include <optional>
#include <string_view>

namespace orvane::engine::xml_scan {

// The widget type of an element (exact, case-sensitive local name), or nothing when the element
// makes no widget. The view is a constant of the table: no allocation.
std::optional<std::string_view> widget_type_for_element(std::string_view name);

}  // namespace orvane::engine::xml_scan
