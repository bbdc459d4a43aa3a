// Fix families still to come answer nothing.
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {

OptionalAction inject_field_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction undefined_field_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction add_local_for_undefined_global(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction add_local_for_created_global(const ActionDocument&, const ContextDiagnostic&, std::string_view) {
  return std::nullopt;
}
OptionalAction add_to_config_globals(const ActionDocument&, const ContextDiagnostic&, const ConfigFileContext&,
                                     std::string_view, std::string_view) {
  return std::nullopt;
}
OptionalAction cast_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction possibly_nil_fallback_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction fill_missing_fields_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction flavor_guard_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction secret_guard_fix(const ActionDocument&, const ContextDiagnostic&) { return std::nullopt; }
OptionalAction extract_to_local(const ActionDocument&, const Range&) { return std::nullopt; }
OptionalAction extract_to_function(const ActionDocument&, const Range&) { return std::nullopt; }

}  // namespace orvane::server::lsp::code_actions
