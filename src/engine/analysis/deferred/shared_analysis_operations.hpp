// Equalities, collectors and id-sequence searches that analysis steps share: the type-key
// equality, writer-type list equality, declared member names, function-free tables, and the
// one walk over an optional leading id and id lists that every search uses.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/annotations/declarations.hpp"

namespace orvane::engine::analysis::deferred {

// Structural equality by variant; union and intersection members in order.
bool type_key_eq(const ValueType& a, const ValueType& b);

// Same length, and position by position equal paths and equal types; marks are not compared.
bool writer_field_types_equal(std::span<const WriterFieldType> a, std::span<const WriterFieldType> b);

// (declaration name, member name) pairs a class declaration makes known: members not typed
// as the plain `table` and the names of its name set; every declaration (enums too) adds
// its declared field names.
void collect_declaration_member_names(const annotations::ClassDeclaration& declaration, std::string_view name,
                                      std::set<std::pair<std::string, std::string>>& out);

// Per table: true unless a field is declared as a function, or (undeclared) is defined by a
// store constant of function type or a store function literal.
std::vector<bool> tables_without_function_fields(std::span<const model::TableInfo> tables,
                                                 const model::PreResolvedGlobals& store);

// An optional leading id, then lists of ids.
template <class Id>
struct IdSequence {
  std::optional<Id> leading;
  std::vector<std::span<const Id>> lists;
};

// Walks an id sequence in order; each call to `next_hit` resumes after the previous hit.
template <class Id>
class IdSequenceWalk {
 public:
  explicit IdSequenceWalk(const IdSequence<Id>& sequence) : sequence_(sequence) {}

  template <class Test>
  std::optional<Id> next_hit(Test&& test) {
    if (!leading_done_) {
      leading_done_ = true;
      if (sequence_.leading && test(*sequence_.leading)) return sequence_.leading;
    }
    while (list_ < sequence_.lists.size()) {
      std::span<const Id> ids = sequence_.lists[list_];
      while (index_ < ids.size()) {
        const Id id = ids[index_++];
        if (test(id)) return id;
      }
      ++list_;
      index_ = 0;
    }
    return std::nullopt;
  }

 private:
  const IdSequence<Id>& sequence_;
  bool leading_done_ = false;
  std::size_t list_ = 0;
  std::size_t index_ = 0;
};

// The first id of the sequence for which the test holds.
template <class Id, class Test>
std::optional<Id> first_id_where(const IdSequence<Id>& sequence, Test&& test) {
  IdSequenceWalk<Id> walk(sequence);
  return walk.next_hit(std::forward<Test>(test));
}

// Whether one of the tables has a name whose declared class fields hold `field`.
bool class_declares_field(const IdSequence<TableIndex>& tables, const AnalysisData& analysis,
                          std::string_view field);

}  // namespace orvane::engine::analysis::deferred
