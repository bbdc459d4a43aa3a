// A wiki signature's argument list as required names and bracketed optional groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::stub_gen {

struct WidgetArgGroup {
  bool optional = false;           // a bracketed group; otherwise one required name
  std::vector<std::string> names;  // never empty
};

// Nested brackets merge into the outermost group; a group left open at the end is
// dropped with its names.
std::vector<WidgetArgGroup> split_widget_arg_groups(std::string_view arguments);

}  // namespace orvane::stub_gen
