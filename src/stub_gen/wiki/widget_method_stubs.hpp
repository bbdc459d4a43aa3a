// The widget methods of the vendor stubs that link to their wiki page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvane::stub_gen {

struct ParamAnnotation {
  std::string name;
  std::string type;
  bool optional = false;
};

struct WidgetMethodStub {
  std::filesystem::path path;
  std::string page_name;
  std::vector<std::string> param_names;
  // (line index, parameter name) of the parameters the wiki may call optional.
  std::vector<std::pair<std::size_t, std::string>> required_params;
  std::vector<ParamAnnotation> params;
  std::vector<std::string> returns;
  std::size_t doc_line = 0;
  std::size_t function_line = 0;
  bool has_overload = false;
};

std::vector<WidgetMethodStub> scan_widget_method_stubs(const std::vector<std::filesystem::path>& folders);

}  // namespace orvane::stub_gen
