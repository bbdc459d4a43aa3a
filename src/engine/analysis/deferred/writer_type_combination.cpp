// Combining writer types: structural de-duplication and the plain-record merge.
#include "engine/analysis/deferred/writer_type_combination.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

namespace {

// A shape that has a key or value type is left out, since merging named fields would say nothing
// about its element types; it goes through plain de-duplication instead.
bool is_plain_record(const ValueType& t) {
  if (!t.is(TypeKind::TableShape)) return false;
  const core::TableShape& shape = t.table_shape();
  return !shape.value_type && !shape.key_type;
}

// The scan is linear and the first of several equal types keeps its place, which is what gives the
// result its first-seen order.
void push_unique(std::vector<ValueType>& into, ValueType t) {
  if (std::none_of(into.begin(), into.end(), [&](const ValueType& have) { return have.eq(t); })) {
    into.push_back(std::move(t));
  }
}

struct FieldAccumulator {
  std::string name;
  std::vector<ValueType> types;
  // Compared with the number of merged records to decide whether the field gains nil.
  std::size_t count = 0;
};

}  // namespace

std::vector<ValueType> combine_writer_types(std::vector<std::vector<ValueType>> writers) {
  std::size_t single = 0;
  bool several = false;
  for (const auto& types : writers) {
    const auto records = std::count_if(types.begin(), types.end(), is_plain_record);
    if (records == 1) ++single;
    if (records > 1) several = true;
  }
  std::vector<ValueType> out;
  // Merging needs at least two writers with one record each. A single writer with two records
  // blocks it for all of them, and the records then stay separate types.
  if (single < 2 || several) {
    for (auto& types : writers) {
      for (ValueType& t : types) push_unique(out, std::move(t));
    }
    return out;
  }

  std::vector<FieldAccumulator> fields;
  std::vector<core::TableShapeFieldDef> defs;
  std::optional<std::size_t> merge_at;
  for (auto& types : writers) {
    for (ValueType& t : types) {
      if (!is_plain_record(t)) {
        push_unique(out, std::move(t));
        continue;
      }
      // Later types are only appended behind this index, so it still marks the place of the first
      // record when the merged one is inserted.
      if (!merge_at) merge_at = out.size();
      const core::TableShape& shape = t.table_shape();
      for (const core::TableShapeField& field : shape.fields) {
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == field.name; });
        if (it == fields.end()) {
          fields.push_back({field.name, {field.type}, 1});
        } else {
          ++it->count;
          push_unique(it->types, field.type);
        }
      }
      for (const core::TableShapeFieldDef& def : shape.field_defs) {
        if (std::none_of(defs.begin(), defs.end(), [&](const auto& d) { return d.name == def.name; })) {
          defs.push_back(def);
        }
      }
    }
  }
  // Sorting by name keeps the field order independent of the order in which the writers came.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return std::string_view(a.name) < std::string_view(b.name); });
  std::vector<core::TableShapeField> merged;
  merged.reserve(fields.size());
  // With writers giving {x: number} and {x: string, y: number}, single is 2. Field x has count 2
  // and becomes number or string; y has count 1 and becomes number or nil.
  for (FieldAccumulator& f : fields) {
    // A field some record leaves out may be missing at run time.
    if (f.count < single && std::none_of(f.types.begin(), f.types.end(), [](const ValueType& t) {
          return t.is(TypeKind::Nil);
        })) {
      f.types.push_back(ValueType::nil());
    }
    merged.push_back({std::move(f.name), ValueType::union_of(std::move(f.types))});
  }
  ValueType record = ValueType::table_shape(core::TableShape::create(std::move(merged), std::move(defs)));
  // At least two records were seen on this path, so merge_at is set.
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(*merge_at), std::move(record));
  return out;
}

}  // namespace orvane::engine::analysis::deferred
