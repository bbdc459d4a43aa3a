// The fixed text patterns that read the API documentation tables and the UI template XML.
#pragma once

#include "platform/regex.hpp"

namespace orvane::stub_gen {

// One compiled pattern per role of the documentation reader, in this order.
struct ApiDocPatterns {
  platform::Regex script_object;
  platform::Regex namespace_name;
  platform::Regex name;
  platform::Regex type;
  platform::Regex field;
  platform::Regex inner_type;
  platform::Regex mixin;
  platform::Regex may_return_nothing;
  platform::Regex literal_name;
  platform::Regex section;
  platform::Regex entry_key;
  platform::Regex documentation;
  platform::Regex failure_mode;
};

// One compiled pattern per role of the UI template walk, in this order.
struct XmlTemplatePatterns {
  platform::Regex comment;
  platform::Regex opening_tag;
  platform::Regex name_attribute;
  platform::Regex mixin_attribute;
  platform::Regex inherits_attribute;
  platform::Regex virtual_true;
};

// Built once per parse and shared by all of its files.
ApiDocPatterns compile_api_doc_patterns();
// Built once per template walk.
XmlTemplatePatterns compile_xml_template_patterns();

}  // namespace orvane::stub_gen
