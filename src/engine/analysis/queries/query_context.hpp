// The per-thread settings of the query that is writing text: the secret context at its
// position, the call being presented, and whether secret values are ruled out there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/narrowing_result.hpp"

namespace orvane::engine::analysis::queries {

using model::ExprId;
using model::FunctionIndex;
using model::TextSize;

// The call whose callee is being presented. Without an argument list the callee is
// presented on its own (no call expression known): secret tests then see no call.
struct CallSite {
  std::optional<std::vector<ExprId>> args;
  FunctionIndex function;
  TextSize offset = 0;
  // A method call: the callee's first declared parameter (self) takes no argument.
  bool skips_self = false;
  friend bool operator==(const CallSite&, const CallSite&) = default;
};

// One record per thread. The secret context is immutable once made, so records share it.
struct QueryContext {
  std::shared_ptr<const SecretContext> secret_context;
  std::optional<CallSite> call_site;
  bool secrets_ruled_out = false;

  // The calling thread's record (the default one until a query swaps another in).
  static const QueryContext& current();
  // Replaces the thread's record; the old one is dropped.
  static void install(QueryContext record);
  // Replaces the thread's record and returns the previous one.
  static QueryContext swap(QueryContext record);
  // A copy; the secret context is shared, which is as good as a deep copy of an immutable record.
  QueryContext clone() const { return *this; }

  // True when the current record has no secret context, else whether the condition is
  // not cleared there for the record's call site (or for no call site).
  static bool may_be_secret(const AnalysisData& data, std::string_view condition);

  // Swap in the standard record for an offset of the analysed file; returns the previous one.
  static QueryContext for_offset(const AnalysisData& data, TextSize offset);
  // Swap in a clone of the current record presenting the call; returns the previous one.
  static QueryContext for_call(const AnalysisData& data, std::span<const ExprId> args, bool is_method,
                               TextSize offset, FunctionIndex callee);
  // The same for a call expression: its arguments, start and method flag when `call` is a
  // Call expression; otherwise (or without one) the callee alone, with no argument list.
  static QueryContext for_call(const AnalysisData& data, FunctionIndex callee, std::optional<ExprId> call);
  // Swap in a clone of the current record that rules secrets out when every secret
  // condition of the owner tables is cleared here, or (`check_field_access`) when the field
  // access whose name holds the offset is known clear; returns the previous one.
  static QueryContext for_member_owners(const AnalysisData& data, std::span<const TableIndex> owners,
                                        bool check_field_access, TextSize offset);
};

// The current record's flag: type display leaves secret wrappers out when it is set.
bool secrets_ruled_out();

// Whether a secret condition is cleared in a secret context for a call site (none, or a
// site without arguments: no call, so only clearing entries that test no argument apply):
// narrowing's predicate_cleared, asked with the query's call-site record.
bool condition_cleared(const AnalysisData& data, const SecretContext& context, std::string_view condition,
                       const CallSite* site);

// Puts the record it holds back on the thread when it goes out of scope, by unwinding too.
class QueryContextGuard {
 public:
  explicit QueryContextGuard(QueryContext previous) : previous_(std::move(previous)) {}
  ~QueryContextGuard() { QueryContext::install(std::move(previous_)); }
  QueryContextGuard(const QueryContextGuard&) = delete;
  QueryContextGuard& operator=(const QueryContextGuard&) = delete;

  // The default record until the guard ends: a nested analysis of another file on this
  // thread must not see the settings of a position in the query's file.
  static QueryContextGuard under_default() { return QueryContextGuard(QueryContext::swap(QueryContext{})); }

 private:
  QueryContext previous_;
};

}  // namespace orvane::engine::analysis::queries
