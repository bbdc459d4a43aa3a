// The section of one method or function on a class page: heading, deprecation warning,
// signature, description and the parameter and return tables.
#pragma once

#include <string>
#include <string_view>

#include "doc/doc_model.hpp"

namespace orvane::doc {

// Appends `member`'s section to `page`; `separator` is ":" for methods and "." for functions.
void write_method_section(std::string& page, std::string_view class_name, std::string_view separator,
                          const DocMember& member);

}  // namespace orvane::doc
