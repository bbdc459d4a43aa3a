// Deferred event payload narrowings: inside `if event == "NAME" then` of a declared
// event handler, the parameters after the event-name parameter take the payload
// types the store lists for that event.
#include <string>

#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/narrowing_queues.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/type_tests.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

// A handler: its function and the position of its event-name parameter.
struct Handler {
  FunctionIndex function;
  std::uint64_t position = 0;
};

// Each event-name parameter to the first handler (in id order) that declares it.
IdMap<SymbolIndex, Handler> handlers_by_event_param(const AnalysisContext& ctx) {
  IdMap<SymbolIndex, Handler> handlers;
  for (std::size_t i = 0; i < ctx.functions.size(); ++i) {
    const Function& f = ctx.functions[i];
    if (!f.event_params || f.event_params->position >= f.args.size()) continue;
    handlers.try_emplace(f.args[f.event_params->position], Handler{FunctionIndex(i), f.event_params->position});
  }
  return handlers;
}

// Gives the payload parameters their typed versions in the scope.
void apply_payload(AnalysisContext& ctx, const Handler& handler, ScopeIndex scope,
                   const std::vector<core::ValueType>& payload) {
  const std::vector<SymbolIndex> args = ctx.function(handler.function).args;
  for (std::size_t j = 0; j < payload.size(); ++j) {
    const std::uint64_t k = handler.position + 1 + j;
    if (k >= args.size() || args[k].is_global()) continue;
    const SymbolIndex param = args[k];
    const DefNode def = ctx.version(param, visible_version(ctx, param, scope)).def;
    ir::append_version(ctx, param, def, scope, std::nullopt, payload[j]);
  }
  if (!payload.empty()) ctx.resolve.scope_event_payloads.insert_or_assign(scope, payload);
}

}  // namespace

bool apply_pending_event_narrowings(AnalysisContext& ctx) {
  if (ctx.narrowing_state.string_equality_tests.empty()) return false;
  std::vector<StringEqualityTest> taken = take_queue(ctx.narrowing_state.string_equality_tests);
  const IdMap<SymbolIndex, Handler> handlers =
      ctx.functions.empty() ? IdMap<SymbolIndex, Handler>{} : handlers_by_event_param(ctx);
  std::vector<StringEqualityTest> retry;
  bool applied = false;
  for (StringEqualityTest& entry : taken) {
    const auto handler = entry.symbol.is_global() ? handlers.end() : handlers.find(entry.symbol);
    if (handler == handlers.end()) {
      retry.push_back(std::move(entry));
      continue;
    }
    if (!ctx.shared) continue;
    const auto& families = ctx.store().event_types;
    const std::string family = ctx.function(handler->second.function).event_params->family;
    const auto events = families.find(family);
    if (events == families.end() || events->second.empty()) continue;
    const auto event = events->second.find(entry.text);
    if (event == events->second.end()) continue;
    const std::vector<core::ValueType> payload =
        event_payload_types(ctx, family, entry.text, event->second.params);
    apply_payload(ctx, handler->second, entry.scope, payload);
    applied = true;
  }
  put_back_retries(ctx.narrowing_state.string_equality_tests, std::move(retry));
  return applied;
}

}  // namespace orvane::engine::analysis::resolve
