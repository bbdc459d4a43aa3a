// AnalysisServices: what the analysis queries ask of the subsystems built above
// them (type and call resolution, annotation lowering, display, navigation). The
// defaults answer no type, empty or false, so every query runs before its
// provider is plugged in; tests install fakes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/call_resolution_result.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/analysis/visited_set.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

struct AnalysisData;
struct AnalysisContext;

using model::ExprId;
using model::FieldInfo;
using model::FunctionIndex;
using model::IdSet;
using model::StringMap;
using model::SymbolIndex;
using model::TableIndex;
using model::TextSize;

// The resolved type of each own expression, as type resolution's memo holds them.
using ResolvedTypes = std::span<const std::optional<core::ValueType>>;

// Where a display computation stands: the resolved types it reads, the
// expressions it is inside of, and how deep it is.
struct DisplayState {
  ResolvedTypes resolved;
  VisitedSet visited;
  std::uint32_t depth = 0;
};

// The expressions that stand for a value in type display: a union of their
// types (as_union), or one expression that stands for the value alone.
struct DisplaySources {
  std::vector<ExprId> exprs;
  bool as_union = false;
  friend bool operator==(const DisplaySources&, const DisplaySources&) = default;
};

// A storage place named the way every file reaches it: kind 0 the add-on
// namespace table, 1 a local, 2 a global, 3 no path.
inline constexpr std::uint8_t PATH_NONE = 3;
struct AccessPathRecord {
  std::uint8_t kind = PATH_NONE;
  std::string root;
  std::vector<std::string> names;
  friend bool operator==(const AccessPathRecord&, const AccessPathRecord&) = default;
};

// A call whose generic bindings are known, for typing a return annotation.
struct CallInputs {
  ExprId call;
  std::span<const GenericBinding> bindings;
};


// An expression that type resolution recorded, in its current iteration, as
// standing for result `index` of `call`.
struct IterationCall {
  ExprId call;
  std::uint64_t index = 0;
  friend bool operator==(const IterationCall&, const IterationCall&) = default;
};

class AnalysisServices {
 public:
  virtual ~AnalysisServices() = default;

  // ---- type resolution
  virtual std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId expr) const;
  virtual bool types_structurally_compatible(const AnalysisData& data, const core::ValueType& a,
                                             const core::ValueType& b, std::uint32_t depth) const;
  // The resolved types of the bracketed-key values recorded for the table; none without such entries.
  virtual std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext& ctx,
                                                                                  TableIndex table,
                                                                                  bool as_resolved) const;
  // Removes the members that are open tables, keeping the order of the others.
  virtual void retain_types_failing_check(const AnalysisData& data, std::vector<core::ValueType>& types) const;
  // The generic bindings recorded for a call.
  virtual std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call) const;
  virtual std::optional<IterationCall> iteration_call_of(const AnalysisData& data, ExprId expr) const;

  // ---- call resolution
  // The type of `type` instantiated for the call; the functions it appends go to `signatures`.
  virtual std::optional<core::ValueType> collect_call_signatures(AnalysisContext& ctx, const core::ValueType& type,
                                                                 const CallInputs& call,
                                                                 std::vector<FunctionIndex>& signatures) const;
  // The values that functions receiving the argument store into it.
  virtual std::vector<ExprId> stored_value_arguments(AnalysisContext& ctx, ExprId call, std::uint64_t index) const;

  // ---- annotation lowering and scanning
  virtual std::optional<core::ValueType> annotation_to_value_type(
      AnalysisContext& ctx, const annotations::AnnotationType& annotation,
      std::span<const annotations::GenericDecl> generics) const;
  virtual std::optional<annotations::AnnotationType> expand_parameterized_alias(
      const AnalysisContext& ctx, std::string_view name, std::span<const annotations::AnnotationType> args) const;
  // The shallow conversion: creates no records.
  virtual std::optional<core::ValueType> resolve_annotation_type(
      const AnalysisData& data, const annotations::AnnotationType& annotation,
      std::span<const annotations::GenericDecl> generics) const;

  // ---- deferred cross-file resolution
  virtual bool shared_field_is_open(const AnalysisData& data, const FieldInfo& field, std::string_view class_name,
                                    std::string_view field_name) const;
  // The type other files give a function's return at `index`, whose own type is `type`;
  // none while nothing more is known.
  virtual std::optional<core::ValueType> deferred_return_type(const AnalysisData& data, FunctionIndex function,
                                                              std::uint64_t index,
                                                              const core::ValueType& type) const;

  // ---- type display
  virtual std::optional<core::ValueType> display_type_of_expr(const AnalysisData& data, ResolvedTypes resolved,
                                                              ExprId expr, VisitedSet& visited,
                                                              std::uint32_t depth) const;
  virtual DisplaySources table_type_with_fields(const AnalysisData& data, ExprId expr, std::span<const ExprId> list,
                                                bool with_fields, const DisplayState& state) const;
  // The union of the resolved types of the return slots numbered `slot`.
  virtual std::optional<core::ValueType> return_slot_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                                          std::uint64_t slot) const;
  virtual std::optional<std::string> value_text_at_offset(const AnalysisData& data, SymbolIndex symbol,
                                                          TextSize offset) const;

  // ---- navigation
  virtual std::optional<AccessPathRecord> access_path_of_expr(const AnalysisData& data, TableIndex table) const;
  virtual std::optional<core::ValueType> member_owner_at(const AnalysisData& data,
                                                         const syntax::SyntaxNode& node) const;
  virtual const core::ValueType* symbol_in_function_list(const AnalysisData& data, SymbolIndex symbol) const;
};

// The shared instance with every default answer.
const std::shared_ptr<const AnalysisServices>& default_analysis_services();

}  // namespace orvane::engine::analysis
