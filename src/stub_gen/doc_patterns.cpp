// The fixed text patterns that read the API documentation tables and the UI template XML.
#include "stub_gen/doc_patterns.hpp"

namespace orvane::stub_gen {

// Compiles the patterns for two text readers and returns them grouped by role, so that one set can
// serve many files. They match raw text and so rest on its layout: the section pattern wants
// exactly one leading tab and the entry key pattern exactly three. The field pattern wants Name,
// Type and Nilable in that order, with no closing brace between them.
ApiDocPatterns compile_api_doc_patterns() {
  // Designated order is the declaration order, so the patterns compile in table order.
  return ApiDocPatterns{
      .script_object = platform::Regex(R"re(Type\s*=\s*"ScriptObject")re"),
      .namespace_name = platform::Regex(R"re(Namespace\s*=\s*"(\w+)")re"),
      .name = platform::Regex(R"re(Name\s*=\s*"(\w+)")re"),
      .type = platform::Regex(R"re(Type\s*=\s*"(\w+)")re"),
      .field = platform::Regex(R"re(Name\s*=\s*"(\w+)"[^}]*,\s*Type\s*=\s*"(\w+)"[^}]*Nilable\s*=\s*(true|false))re"),
      .inner_type = platform::Regex(R"re(InnerType\s*=\s*"(\w+)")re"),
      .mixin = platform::Regex(R"re(Mixin\s*=\s*"(\w+)")re"),
      .may_return_nothing = platform::Regex(R"re(MayReturnNothing\s*=\s*true)re"),
      .literal_name = platform::Regex(R"re(LiteralName\s*=\s*"([A-Z_][A-Z0-9_]*)")re"),
      .section = platform::Regex("(?m)^\t(Functions|Events|Tables|Predicates)\\s*=\\s*$"),
      .entry_key = platform::Regex("(?m)^\t\t\t(\\w+)[ \t]*=[ \t]*(.*?),?[ \t]*$"),
      .documentation = platform::Regex(R"re(Documentation\s*=\s*\{\s*((?:"(?:[^"\\]|\\.)*"\s*,?\s*)*)\})re"),
      .failure_mode = platform::Regex(R"re(FailureMode\s*=\s*"(\w+)")re"),
  };
}

// The comment pattern spans lines and stops at the first end mark, so markup between two comments
// is not swallowed. The attribute patterns capture the whole quoted text, so several names in one
// attribute arrive as a single string.
XmlTemplatePatterns compile_xml_template_patterns() {
  return XmlTemplatePatterns{
      .comment = platform::Regex(R"re((?s)<!--.*?-->)re"),
      .opening_tag = platform::Regex(R"re(<\s*([A-Za-z][A-Za-z0-9]*)\b([^>]*)>)re"),
      .name_attribute = platform::Regex(R"re(\bname\s*=\s*"([^"]+)")re"),
      .mixin_attribute = platform::Regex(R"re(\bmixin\s*=\s*"([^"]+)")re"),
      .inherits_attribute = platform::Regex(R"re(\binherits\s*=\s*"([^"]+)")re"),
      .virtual_true = platform::Regex(R"re(\bvirtual\s*=\s*"(?i:true)")re"),
  };
}

}  // namespace orvane::stub_gen
