// Globals the game or the configuration allows without a definition.
#include "engine/analysis/implicit_globals.hpp"

#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis {

// A null pattern set allows nothing. The slash-command and key-binding prefixes are case-sensitive
// and count only when their own switch is on.
bool is_implicit_global_name(const AnalysisData& data, std::string_view name) {
  if (data.read_globals && data.read_globals->matches(name)) return true;
  if (data.write_globals && data.write_globals->matches(name)) return true;
  if (data.allow_slash_commands && name.starts_with("SLASH_")) return true;
  return data.allow_binding_globals && (name.starts_with("BINDING_HEADER_") || name.starts_with("BINDING_NAME_"));
}

bool global_assignment_allowed(const AnalysisData& data, std::string_view receiver, std::string_view field,
                               ScopeIndex scope) {
  // The receiver is compared as text, so a table reached through another name is refused even for
  // a configured global.
  if (receiver != "_G") return false;
  if (is_implicit_global_name(data, field)) return true;
  // A field that is not implicitly allowed passes if its name resolves from this scope.
  return lookup_name(data, SymbolNameRef::name(field), scope).has_value();
}

}  // namespace orvane::engine::analysis
