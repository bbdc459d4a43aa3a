// Per-member steps over lists of types.
#include "engine/analysis/ir/type_list_transforms.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using core::TypeKind;

bool uninformative_table(const ValueType& t) {
  if (t.is(TypeKind::Table)) return !t.table_index();
  if (!t.is(TypeKind::TableShape)) return false;
  const auto& shape = t.table_shape();
  if (!shape.fields.empty() || !shape.value_type) return false;
  const ValueType& value = *shape.value_type;
  if (value.is(TypeKind::Any)) return true;
  if (!value.is(TypeKind::Union) && !value.is(TypeKind::Intersection)) return false;
  return std::any_of(value.members().begin(), value.members().end(), [](const ValueType& m) { return m.contains_any(); });
}

bool is_table_of(const ValueType& t, TableIndex id) {
  return t.is(TypeKind::Table) && t.table_index() == id;
}

}  // namespace

std::vector<ValueType> drop_uninformative_table_members(std::vector<ValueType> types) {
  std::erase_if(types, uninformative_table);
  return types;
}

std::vector<ValueType> drop_uninformative_table_types(std::vector<ValueType> types) {
  std::erase_if(types, uninformative_table);
  for (auto& t : types) {
    if (!t.is(TypeKind::Union)) continue;
    t = ValueType::union_of(drop_uninformative_table_members(std::move(t).into_members()));
  }
  return types;
}

std::vector<std::pair<std::string, ValueType>> merge_writer_field_types(std::vector<WriterFieldRecord> fields,
                                                                        std::uint32_t writer_count) {
  std::vector<std::pair<std::string, ValueType>> out;
  out.reserve(fields.size());
  for (auto& field : fields) {
    const bool has_nil = std::any_of(field.types.begin(), field.types.end(),
                                     [](const ValueType& t) { return t.is(TypeKind::Nil); });
    if (field.writers < writer_count && !has_nil) field.types.push_back(ValueType::nil());
    out.emplace_back(std::move(field.name), ValueType::union_of(std::move(field.types)));
  }
  return out;
}

bool mentions_type_variable_deep(const ValueType& type, std::string_view name) {
  return platform::grow_stack([&]() -> bool {
    switch (type.kind()) {
      case TypeKind::TypeVariable: return type.text() == name;
      case TypeKind::Union:
      case TypeKind::Intersection:
        return std::any_of(type.members().begin(), type.members().end(),
                           [&](const ValueType& m) { return mentions_type_variable_deep(m, name); });
      case TypeKind::OpaqueAlias:
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: return mentions_type_variable_deep(type.inner(), name);
      case TypeKind::FunctionSig: {
        const auto& shape = type.function_shape();
        for (const auto& p : shape.params)
          if (mentions_type_variable_deep(p.ty, name)) return true;
        for (const auto& r : shape.returns)
          if (mentions_type_variable_deep(r, name)) return true;
        return false;
      }
      case TypeKind::TableShape: {
        const auto& shape = type.table_shape();
        for (const auto& f : shape.fields)
          if (mentions_type_variable_deep(f.type, name)) return true;
        return (shape.value_type && mentions_type_variable_deep(*shape.value_type, name)) ||
               (shape.key_type && mentions_type_variable_deep(*shape.key_type, name));
      }
      default: return false;
    }
  });
}

std::vector<std::string> names_used_as_type_variables(std::vector<std::string> names,
                                                      std::span<const std::optional<ValueType>> types) {
  std::erase_if(names, [&](const std::string& name) {
    return std::none_of(types.begin(), types.end(),
                        [&](const std::optional<ValueType>& t) { return t && mentions_type_variable_deep(*t, name); });
  });
  return names;
}

std::vector<ValueType> optional_return_types(std::vector<std::optional<ValueType>> types, bool optional) {
  std::vector<ValueType> out;
  out.reserve(types.size());
  for (auto& t : types) {
    if (!t) {
      out.push_back(ValueType::any());
    } else if (!optional || t->is(TypeKind::Any) || t->includes_nil()) {
      out.push_back(std::move(*t));
    } else {
      out.push_back(ValueType::union_of({std::move(*t), ValueType::nil()}));
    }
  }
  return out;
}

std::vector<ValueType> retarget_table_type(std::vector<ValueType> types, TableIndex from, TableIndex to) {
  for (auto& t : types) {
    if (is_table_of(t, from)) t = ValueType::table(to);
  }
  return types;
}

std::vector<ValueType> retarget_table_type_in_intersections(std::vector<ValueType> types, TableIndex from,
                                                            TableIndex to) {
  for (auto& t : types) {
    if (is_table_of(t, from)) {
      t = ValueType::table(to);
    } else if (t.is(TypeKind::Intersection)) {
      for (auto& m : t.members_mut()) {
        if (is_table_of(m, from)) m = ValueType::table(to);
      }
    }
  }
  return types;
}

std::vector<ValueType> replace_table_type(std::vector<ValueType> types, TableIndex table,
                                          const ValueType& replacement) {
  for (auto& t : types) {
    if (is_table_of(t, table)) t = replacement;
  }
  return types;
}

std::vector<ValueType> union_of_entry_types(std::vector<std::vector<std::pair<std::string, ValueType>>> lists) {
  std::vector<ValueType> out;
  out.reserve(lists.size());
  for (auto& list : lists) {
    std::vector<ValueType> types;
    types.reserve(list.size());
    for (auto& entry : list) types.push_back(std::move(entry.second));
    out.push_back(ValueType::union_of(std::move(types)));
  }
  return out;
}

}  // namespace orvane::engine::analysis::ir
