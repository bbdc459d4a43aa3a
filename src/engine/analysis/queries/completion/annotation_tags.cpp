// The tag table, in the order completion lists the tags, and which block a tag belongs in.
#include "engine/analysis/queries/completion/annotation_tags.hpp"

#include "engine/analysis/queries/completion/doc_block_scan.hpp"

namespace orvane::engine::analysis::queries {

namespace {
constexpr std::uint8_t kFn = TagContext::FUNCTION;
constexpr std::uint8_t kCls = TagContext::CLASS;
constexpr std::uint8_t kOther = TagContext::OTHER;
constexpr std::optional<std::string_view> kNoSnippet = std::nullopt;

bool is_class_block_tag(std::string_view tag) {
  for (const std::string_view t : {"class", "field", "enum", "accessor", "correlated"}) {
    if (tag == t) return true;
  }
  return false;
}

bool is_function_block_tag(std::string_view tag) {
  for (const std::string_view t :
       {"param", "return", "generic", "defclass", "requires", "built-name", "builds-field", "built-extends",
        "narrows-arg", "stores-into", "type-narrows", "returns-enum", "returns-class-name", "flavor-narrows",
        "creates-global", "secret-args", "secret-aspect", "secret-guard", "secret-unless"}) {
    if (tag == t) return true;
  }
  return false;
}

}  // namespace

const std::array<AnnotationTagInfo, 40> ANNOTATION_TAGS = {{
    {"param", "Document a function parameter", kFn, "param ${1:name} ${2:type}"},
    {"return", "Document return type(s)", kFn, "return ${1:type}"},
    {"type", "Declare variable type", kOther, "type ${1:type}"},
    {"class", "Define a class", kOther, "class ${1:ClassName}"},
    {"field", "Define a class field", kCls, "field ${1:name} ${2:type}"},
    {"alias", "Define a type alias", kOther, "alias ${1:Name} ${2:type}"},
    {"enum", "Define an enum", kOther, "enum ${1:type}"},
    {"event", "Declare an event with a typed payload", kOther, "event ${1:EventName}"},
    {"overload", "Define an overload signature", kFn | kCls, kNoSnippet},
    {"defclass", "Generic that auto-creates classes", kFn, kNoSnippet},
    {"generic", "Declare generic type parameter(s)", kFn, "generic ${1:T}"},
    {"cast", "Cast a variable's type", kFn | kOther, "cast ${1:name} ${2:type}"},
    {"as", "Inline type assertion", kOther, kNoSnippet},
    {"builds-field", "Builder method adds field to built type", kFn, kNoSnippet},
    {"built-name", "Set built table class name from param", kFn, kNoSnippet},
    {"built-extends", "Built type inherits from receiver", kFn, kNoSnippet},
    {"constructor", "Mark as constructor method", kFn | kCls, kNoSnippet},
    {"deprecated", "Mark as deprecated", kFn | kCls | kOther, kNoSnippet},
    {"nodiscard", "Warn if return value is ignored", kFn | kCls, kNoSnippet},
    {"noreturn", "Calls never return (the function always errors)", kFn, kNoSnippet},
    {"private", "Mark as private visibility", kFn | kCls | kOther, kNoSnippet},
    {"protected", "Mark as protected visibility", kFn | kCls | kOther, kNoSnippet},
    {"accessor", "Define accessor with visibility", kCls, kNoSnippet},
    {"meta", "Mark file as meta (declaration-only)", kOther, kNoSnippet},
    {"diagnostic", "Control diagnostic suppression", kFn | kCls | kOther, "diagnostic ${1|enable,disable|}:${2:code}"},
    {"type-narrows", "Type guard that narrows target param", kFn, kNoSnippet},
    {"returns-class-name", "Return value names receiver's class (narrows on ==)", kFn, kNoSnippet},
    {"returns-enum", "String arguments become members of the returned table", kFn, kNoSnippet},
    {"flavor-narrows", "Flavor guard that narrows WoW API availability", kFn, kNoSnippet},
    {"narrows-arg", "In-place argument type narrowing", kFn, "narrows-arg ${1:N}"},
    {"stores-into", "Call stores its T arguments as elements of argument N", kFn, "stores-into ${1:N}"},
    {"creates-global", "Call creates a named global (e.g. CreateFrame)", kFn, "creates-global ${1:N}"},
    {"requires", "Restrict method by receiver type-param constraint", kFn, "requires ${1:T}: ${2:Constraint}"},
    {"secret-when", "Results may be secret under a restriction predicate", kFn, "secret-when ${1:Predicate}"},
    {"secret-args", "Whether secret values are accepted as arguments", kFn, "secret-args ${1|none,untainted,tainted|}"},
    {"secret-aspect", "Widget secret aspect set or read by this method", kFn, "secret-aspect ${1:Aspect}"},
    {"secret-guard", "Boolean result proves an argument (non-)secret", kFn,
     "secret-guard ${1:param} ${2|is-secret,accessible,any-secret|}"},
    {"secret-unless", "Results are never secret for these argument values", kFn, "secret-unless ${1:param} ${2:value}"},
    {"correlated", "Declare fields that are always nil/non-nil together", kCls, kNoSnippet},
    {"see", "Cross-reference link to related symbol or URL", kFn | kCls | kOther, kNoSnippet},
}};

std::uint8_t doc_block_context(const syntax::SyntaxToken& comment) {
  bool class_tag = false;
  bool function_tag = false;
  for_each_doc_line_above(comment.tree(), comment.index(), [&](std::string_view text) {
    const std::string_view tag = doc_tag_word(text);
    class_tag = class_tag || is_class_block_tag(tag);
    function_tag = function_tag || is_function_block_tag(tag);
  });
  if (class_tag) return TagContext::CLASS;
  if (function_tag) return TagContext::FUNCTION;
  return function_below_comment(comment.tree(), comment.index()) ? TagContext::FUNCTION : TagContext::UNDETERMINED;
}

}  // namespace orvane::engine::analysis::queries
