// The call-operator line of a callable table.
#include "engine/analysis/queries/call_operator_text.hpp"

#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/join_with_comma.hpp"
#include "engine/analysis/queries/label_forms.hpp"

namespace orvane::engine::analysis::queries {

// Builds the operator line from the table's call function: parameter texts first, then a vararg,
// then the return texts, joined by commas. The line goes into the caller's text, while the
// documentation travels separately through the return value.
std::optional<std::string> call_operator_text(const AnalysisData& data, TableIndex table, std::string& text,
                                              std::optional<std::string> doc) {
  const TableInfo& info = data.table(table);
  // A call function set without the metamethod does not receive the table first.
  if (!info.call_signature || !info.call_via_metamethod) return doc;
  const FunctionIndex id = *info.call_signature;
  const model::Function& f = data.function(id);
  std::string params;
  // Starts at 1 because argument 0 is the table being called. A function with only that argument
  // and a plain vararg gives "__call(...)", with no leading comma.
  for (std::size_t i = 1; i < f.args.size(); ++i) {
    if (!params.empty()) params += ", ";
    params += function_param_text(data, f, i, 0);
  }
  if (f.is_vararg) {
    if (!params.empty()) params += ", ";
    params += f.vararg_annotation ? vararg_label(*f.vararg_annotation) : "...";
  }
  const std::vector<std::string> returns = function_signature_text(data, id, 0);
  std::string line = "__call(" + params + ")";
  if (!returns.empty()) line += ": " + join_with_comma(returns);
  text += "\n\n" + line;
  std::optional<std::string> own = function_doc_markdown(data, id);
  // With only one of the two texts present, that one is returned without a separator.
  if (doc && own) return *doc + "\n\n" + *own;
  return doc ? doc : own;
}

}  // namespace orvane::engine::analysis::queries
