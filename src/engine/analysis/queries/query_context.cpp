// The per-thread query record: the slot, the standard and call-site records, the condition test.
#include "engine/analysis/queries/query_context.hpp"

#include <algorithm>

#include "core/secrets.hpp"
#include "engine/analysis/flavor_at_position.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Only its own thread touches a slot, so no lock is needed.
thread_local QueryContext slot;

// A null site and a site whose argument list is absent both become the same record with 2 in
// front, so narrowing cannot tell them apart. A site that has a list, even an empty one, takes the
// second form and passes its offset and self flag on.
narrowing::CallSite site_view(const CallSite* site) {
  if (!site || !site->args) return narrowing::CallSite{2, false, 0, FunctionIndex(), {}};
  return narrowing::CallSite{0, site->skips_self, site->offset, site->function, *site->args};
}

}  // namespace

const QueryContext& QueryContext::current() { return slot; }

void QueryContext::install(QueryContext record) { slot = std::move(record); }

// After the exchange the by-value parameter holds the old record, and that is what goes back to
// the caller. Dropping the result loses the previous settings; a QueryContextGuard built from it
// restores them.
QueryContext QueryContext::swap(QueryContext record) {
  std::swap(slot, record);
  return record;
}

bool secrets_ruled_out() { return slot.secrets_ruled_out; }

bool condition_cleared(const AnalysisData& data, const SecretContext& context, std::string_view condition,
                       const CallSite* site) {
  return narrowing::predicate_cleared(data, context, condition, site_view(site));
}

// Without a secret context nothing can be proved clear, so the answer is the cautious true. The
// secrets_ruled_out flag is not consulted here.
bool QueryContext::may_be_secret(const AnalysisData& data, std::string_view condition) {
  if (!slot.secret_context) return true;
  const CallSite* site = slot.call_site ? &*slot.call_site : nullptr;
  return !condition_cleared(data, *slot.secret_context, condition, site);
}

// Starts from a fresh record, not a clone, so a call site presented earlier on this thread does
// not carry over to the new position.
QueryContext QueryContext::for_offset(const AnalysisData& data, TextSize offset) {
  QueryContext record;
  if (std::optional<SecretContext> context = narrowing::secret_context_at(data, offset))
    record.secret_context = std::make_shared<const SecretContext>(std::move(*context));
  const bool has_flavor_facts = !data.scope_flavor_guards.empty() || !data.flavor_guarded_ranges.empty();
  const core::FlavorSet secret_flavors = core::FlavorSet::retail() | core::FlavorSet::forever();
  // The flavor test stands on its own: where neither retail nor forever is possible, secrets are
  // ruled out even with no secret context. With no flavor facts in the file, only the context's
  // all_cleared decides.
  if (has_flavor_facts && !flavors_at(data, offset).intersects(secret_flavors))
    record.secrets_ruled_out = true;
  else
    record.secrets_ruled_out = record.secret_context && record.secret_context->all_cleared;
  return swap(std::move(record));
}

namespace {

// The clone of the current record presenting the site, with the secret decision made.
QueryContext call_site_record(const AnalysisData& data, CallSite site) {
  QueryContext record = QueryContext::current().clone();
  record.call_site = std::move(site);
  // The flag only ever goes from false to true here: a clone that already rules secrets out keeps
  // that, and one without a secret context keeps what it had.
  if (record.secret_context && !record.secrets_ruled_out) {
    const SecretContext& context = *record.secret_context;
    bool cleared = context.all_cleared;
    if (!cleared) {
      const core::SecretMetaBox& meta = data.function(record.call_site->function).secret;
      // The emptiness test matters because all_of over an empty list is true: a callee that lists
      // no condition would otherwise count as cleared.
      cleared = meta && !meta->when.empty() &&
                std::all_of(meta->when.begin(), meta->when.end(), [&](const core::SecretPredicate& p) {
                  return condition_cleared(data, context, p.name, &*record.call_site);
                });
    }
    record.secrets_ruled_out = cleared;
  }
  return record;
}

}  // namespace

QueryContext QueryContext::for_call(const AnalysisData& data, std::span<const ExprId> args, bool is_method,
                                    TextSize offset, FunctionIndex callee) {
  CallSite site{std::vector<ExprId>(args.begin(), args.end()), callee, offset, is_method};
  return swap(call_site_record(data, std::move(site)));
}

// When the id is not a Call expression the argument list stays absent, which site_view turns into
// the no-call form. An empty argument list would mean a call with no arguments instead.
QueryContext QueryContext::for_call(const AnalysisData& data, FunctionIndex callee, std::optional<ExprId> call) {
  CallSite site{std::nullopt, callee, 0, false};
  if (call) {
    if (const auto* c = data.expr(*call).as<Expr::Call>()) {
      site.args = std::vector<ExprId>(c->args.begin(), c->args.end());
      site.offset = c->range.start;
      site.skips_self = c->method_call;
    }
  }
  return swap(call_site_record(data, std::move(site)));
}

QueryContext QueryContext::for_member_owners(const AnalysisData& data, std::span<const TableIndex> owners,
                                             bool check_field_access, TextSize offset) {
  QueryContext record = current().clone();
  if (record.secret_context) {
    const SecretContext& context = *record.secret_context;
    std::vector<core::ValueType> members;
    members.reserve(owners.size());
    for (const TableIndex owner : owners) members.push_back(core::ValueType::table(owner));
    const core::ValueType owner_type = core::ValueType::union_of(std::move(members));
    const std::optional<std::vector<std::string>> conditions = narrowing::type_secret_predicates(data, owner_type);
    // A listed condition counts as cleared whatever the call: the member is shown, not called.
    const narrowing::CallSite any_call{1, false, 0, FunctionIndex(), {}};
    bool cleared = false;
    // No condition list at all means not cleared, even when the context has all_cleared. An empty
    // list is cleared by all_cleared alone.
    if (conditions) {
      cleared = context.all_cleared ||
                (!conditions->empty() && std::all_of(conditions->begin(), conditions->end(), [&](const std::string& c) {
                   return narrowing::predicate_cleared(data, context, c, any_call);
                 }));
    }
    if (cleared) record.secrets_ruled_out = true;
    if (check_field_access && !record.secrets_ruled_out && !context.fields.empty()) {
      // Looks through the expressions for a field access whose name covers the offset and stops at
      // the first one proved clear. The new record is installed only at the return, so the
      // receiver's type is worked out under the previous one.
      for (std::size_t i = 0; i < data.exprs.size() && !record.secrets_ruled_out; ++i) {
        const auto* access = data.exprs[i].as<Expr::FieldAccess>();
        if (!access || !access->name_range || !access->name_range->contains(offset)) continue;
        const std::optional<core::ValueType> receiver = expr_display_type(data, access->receiver);
        if (receiver && narrowing::receiver_secret_cleared(data, *receiver, access->receiver, access->name_range->start))
          record.secrets_ruled_out = true;
      }
    }
  }
  return swap(std::move(record));
}

}  // namespace orvane::engine::analysis::queries
