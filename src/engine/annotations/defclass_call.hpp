// One call of a class-defining function: the class it names, its parents, the fields of its
// table-literal argument, and those fields declared on the class (nested literals as classes).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/class_call_chains.hpp"
#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/defclass_index.hpp"
#include "engine/annotations/table_members.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct DefclassCall {
  std::string class_name;
  std::vector<std::string> parent_texts;
  std::vector<std::pair<std::string, std::vector<std::string>>> parent_instantiations;
  std::optional<syntax::SyntaxNode> table;  // the table literal at the function's name position
  std::optional<AnnotationType> element_type;
  bool addon_named = false;  // named at the function's first name position, or by the add-on-name local
  friend bool operator==(const DefclassCall&, const DefclassCall&) = default;
};

using DefclassKeys = LeafKeys<DefclassFunction>;

// The call, or the first call of its chain that calls a class-defining function, when its
// arguments name a class. Several matching functions: the exact path, else the longest key
// ending in the call's last segment (a method call's one-segment path counts as such an
// ending), ties to the greater in byte order.
std::optional<DefclassCall> match_defclass_call(const syntax::SyntaxNode& call, const DefclassKeys& functions,
                                                const ClassNameContext& context);
// The same with the caller's buffers for the links' paths.
std::optional<DefclassCall> match_defclass_call(const syntax::SyntaxNode& call, const DefclassKeys& functions,
                                                const ClassNameContext& context, ChainMatchScratch& scratch);

// Declares each named field of the table literal (typed `field_type`) on the class, in field
// order, with the last range of each name in `sites`; a field whose value is a table literal
// with named fields becomes a class `<class>_<field>` of its own, appended to `out` before its
// enclosing class.
void declare_table_fields(std::string_view class_name, const syntax::SyntaxNode& table,
                          const AnnotationType& field_type, std::vector<ClassDeclaration>& out,
                          std::vector<FieldDoc>& members, MemberRangeMap& sites,
                          bool implicit_protected_prefix);

}  // namespace orvane::engine::annotations
