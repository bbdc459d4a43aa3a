// type_to_text, the one writer of types for users, with its companions.
#include "engine/analysis/queries/type_text.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/analysis/queries/effective_flavors.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/self_type_texts.hpp"
#include "engine/analysis/queries/table_listing.hpp"
#include "engine/analysis/queries/table_text.hpp"
#include "engine/analysis/queries/text_budget.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;

namespace {

// Depths 0 to 8 are written and anything at 9 becomes "?". The lower limit ends the expansion of
// table contents earlier, at depth 5, where an unnamed table is written "table".
constexpr std::uint64_t TEXT_DEPTH_LIMIT = 9;
constexpr std::uint64_t EXPAND_DEPTH_LIMIT = 5;

bool is_nil(const ValueType& t) { return t.is(TypeKind::Nil); }

// When this holds, secret types are written as their inner type, so users see `string` rather than
// `secret<string>`.
bool secrets_hidden(const AnalysisData& data) { return !secrets_possible(data) || secrets_ruled_out(); }

// An own field map, or extra fields gathered for the table.
bool table_has_fields(const AnalysisData& data, TableIndex id, const TableInfo& table) {
  if (!table.fields.empty()) return true;
  const auto extra = data.field_overlay.find(id);
  return extra != data.field_overlay.end() && !extra->second.empty();
}

const FieldMap* extra_fields(const AnalysisData& data, TableIndex id) {
  const auto extra = data.field_overlay.find(id);
  return extra == data.field_overlay.end() ? nullptr : &extra->second;
}

// Declared ahead because the writers below and write_type call each other.
std::string write_type(const AnalysisData& data, const ValueType& type, std::uint64_t depth);

std::string union_text(const AnalysisData& data, const ValueType& type, std::uint64_t depth) {
  // Secrets are removed before members are counted, so the optional and literal rules below see
  // the plain types. The depth stays the same, as nothing was nested.
  if (secrets_hidden(data) && type.contains_secret()) return write_type(data, type.without_secret(), depth);
  const std::span<const ValueType> members = type.members();
  if (members.empty()) return "never";
  // The inequality asks for exactly one nil, so `string | nil` becomes "string?".
  if (members.size() == 2 && is_nil(members[0]) != is_nil(members[1])) {
    const ValueType& other = is_nil(members[0]) ? members[1] : members[0];
    std::string text = write_type(data, other, depth + 1);
    // A signature is wrapped, as in "(fun(): string)?", because a bare "?" at its end would seem
    // to belong to the return type.
    const bool wrap = other.is(TypeKind::FunctionSig) || (other.is(TypeKind::Function) && other.function_index());
    if (wrap) return "(" + text + ")?";
    text += '?';
    return text;
  }
  const std::size_t literals = static_cast<std::size_t>(
      std::count_if(members.begin(), members.end(), [](const ValueType& m) { return m.is_string_literal(); }));
  std::vector<std::string> kept;
  // Wide unions repeat texts rarely but compare many: a set keeps the repeat test constant.
  std::unordered_set<std::string> seen;
  const bool use_set = members.size() > 16;
  std::size_t kept_literals = 0, more = 0;
  for (const ValueType& m : members) {
    std::string text = write_type(data, m, depth + 1);
    // Repeats are found by text, not by type: two different members that read the same, such as
    // two cut off to "?", appear once.
    if (use_set ? seen.contains(text) : std::find(kept.begin(), kept.end(), text) != kept.end()) continue;
    // From four string literals on, the first three are shown and the rest counted. The literals a
    // to e with number give `"a" | "b" | "c" | number | (2 more)`; members that are not literals
    // are not limited.
    if (literals >= 4 && m.is_string_literal()) {
      if (kept_literals >= 3) {
        ++more;
        continue;
      }
      ++kept_literals;
    }
    if (use_set) seen.insert(text);
    kept.push_back(std::move(text));
  }
  if (more > 0) kept.push_back("(" + std::to_string(more) + " more)");
  std::string joined;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) joined += " | ";
    joined += kept[i];
  }
  return joined;
}

std::string intersection_text(const AnalysisData& data, const ValueType& type, std::uint64_t depth) {
  std::vector<const ValueType*> shown;
  for (const ValueType& m : type.members()) {
    const std::optional<TableIndex> id = m.is(TypeKind::Table) ? m.table_index() : std::nullopt;
    if (!id || !is_hidden_intersection_member(data, *id)) shown.push_back(&m);
  }
  // If every member is hidden, all are shown after all, since an empty text would tell the reader
  // nothing.
  if (shown.empty())
    for (const ValueType& m : type.members()) shown.push_back(&m);
  std::string joined;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) joined += " & ";
    joined += write_type(data, *shown[i], depth + 1);
  }
  return joined;
}

// Each overload starts with its own line break, so the result is appended straight after the
// function's text and is empty when there are none. Types are written at depth 1, which keeps
// named classes to their names.
std::string overload_lines(const AnalysisData& data, const model::Function& function) {
  std::string lines;
  for (const core::ResolvedOverload& o : function.overloads) {
    std::string params;
    for (std::size_t i = 0; i < o.params.size(); ++i) {
      if (i > 0) params += ", ";
      params += o.params[i].name;
      if (o.params[i].optional) params += "?";
      // A parameter without a type is written as its name alone.
      if (o.params[i].typ) params += ": " + write_type(data, *o.params[i].typ, 1);
    }
    std::vector<std::string> returns;
    for (const ValueType& r : o.returns) returns.push_back(write_type(data, r, 1));
    lines += "\nfun(" + params + ")";
    if (!returns.empty()) lines += ": " + join_with_comma(returns);
  }
  return lines;
}

std::string shape_text(const AnalysisData& data, const core::TableShape& shape, std::uint64_t depth) {
  if (depth >= EXPAND_DEPTH_LIMIT) return "table";
  if (shape.fields.empty()) {
    // The key is forced to show: a shape with number keys and string values reads "table<number,
    // string>", not "string[]".
    if (shape.value_type) return table_text(data, shape.key_type, *shape.value_type, true, depth);
    return "table";
  }
  const bool has_function = std::any_of(shape.fields.begin(), shape.fields.end(), [](const core::TableShapeField& f) {
    return f.type.is(TypeKind::Function) || f.type.is(TypeKind::FunctionSig);
  });
  const std::size_t count = shape.fields.size();
  // At depth 0 all the fields are written. Below it, five fields, or three when one is a function,
  // shrink to a count such as "{... 5 fields}".
  if (depth > 0 && (count >= 5 || (has_function && count >= 3)))
    return "{... " + std::to_string(count) + " fields}";
  std::string text = "{ ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += shape.fields[i].name + ": " + write_type(data, shape.fields[i].type, depth + 1);
  }
  return text + " }";
}

// `indent + name + ": " + type`, made at its final size: a table's text makes one per field.
std::string field_entry(std::string_view indent, std::string_view name, const std::string& type) {
  std::string entry;
  entry.reserve(indent.size() + name.size() + 2 + type.size());
  entry.append(indent).append(name).append(": ").append(type);
  return entry;
}

// The lines after `text`, `separator` between them, without a joined temporary for each.
void append_joined(std::string& text, const std::vector<std::string>& lines, std::string_view separator) {
  // The sum allows for one separator more than is written, so the appends below fit in the
  // reserved space.
  std::size_t size = text.size();
  for (const std::string& line : lines) size += line.size() + separator.size();
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.append(separator);
    text.append(lines[i]);
  }
}

// Tries the forms in a fixed order: class instance, name, element type, fields, then the word
// "table". The order matters, since a named table with fields must not reach the anonymous forms
// below.
std::string table_id_text(const AnalysisData& data, TableIndex start, std::uint64_t depth) {
  const TableIndex id = start;
  const TableInfo& table = data.table(id);
  const bool has_fields = table_has_fields(data, id, table);

  // An unnamed table recorded as an instance of a class is shown by the class name when it is
  // nested. At depth 0 it skips this and shows its contents.
  if (depth > 0 && !table.name && has_fields) {
    if (const auto instance = data.stub_instance_of.find(id); instance != data.stub_instance_of.end()) {
      const TableInfo& cls = data.table(instance->second);
      if (cls.name && data.shared) {
        const auto global = data.store().scope0_symbols.find(model::SymbolNameRef::name(*cls.name));
        if (global != data.store().scope0_symbols.end()) {
          const model::Symbol& symbol = data.symbol(global->second);
          // The name is used if the global of that name last resolved to this very class table;
          // otherwise the name could point the reader to something else, and the table is written
          // by its contents.
          if (!symbol.versions.empty() && global_class_is_table(instance->second, symbol.versions.back()))
            return *cls.name;
        }
      }
    }
  }

  if (table.name) {
    // Stopping at the name also ends the recursion for classes whose fields refer back to
    // themselves.
    if (depth > 0) return *table.name;
    if (!has_fields && table.parents.empty()) return *table.name;
    std::vector<std::string> lines;
    StringSet seen;
    for (const ListedField& entry : table_display_fields(data, id, seen))
      lines.push_back(class_field_line(data, "  ", entry.name, *entry.field, table.kind != 0, 0));
    // Parents without fields can leave the list empty, and then the name stands without braces.
    if (lines.empty()) return *table.name;
    std::string text = *table.name + " {\n";
    append_joined(text, lines, ",\n");
    text += "\n}";
    return text;
  }

  // Tested before the fields, so an unnamed table that has both an element type and fields is
  // written in the key and value form.
  if (table.value_type) {
    if (depth >= EXPAND_DEPTH_LIMIT) return "table";
    return table_text(data, table.key_type, *table.value_type, table.is_map_type, depth);
  }

  if (depth < EXPAND_DEPTH_LIMIT && has_fields) {
    std::vector<std::string> lines;
    if (depth == 0) {
      std::vector<std::string_view> listed;
      // The file's extra fields are added before the table's own, so for a name in both the extra
      // field's type is shown. `listed` holds views of the names in those maps, which must stay
      // unchanged meanwhile.
      auto add = [&](std::string_view name, const FieldInfo& field) {
        if (std::find(listed.begin(), listed.end(), name) != listed.end()) return;
        listed.push_back(name);
        lines.push_back(field_entry("  ", name, field_type_text(data, field, 0)));
      };
      if (const FieldMap* extra = extra_fields(data, id))
        for (const auto& [name, field] : *extra) add(name, field);
      for (const auto& [name, field] : table.fields) add(name, field);
      // Sorting makes the text independent of the order of the field maps; the indent is the same
      // on every line, so the names decide.
      std::sort(lines.begin(), lines.end());
      std::string text = "{\n";
      append_joined(text, lines, ",\n");
      text += "\n}";
      return text;
    }
    const std::size_t count = table.fields.size();
    // Looks at the expression assigned to the field rather than its type, so a field set to an
    // existing function by name does not count as a function here.
    const bool has_function = std::any_of(table.fields.begin(), table.fields.end(), [&](const auto& entry) {
      return data.expr(entry.second.value_expr).template as<model::Expr::FunctionLiteral>() != nullptr;
    });
    // Four plain fields are still written out and five are not; with a function literal among them
    // the limit is two.
    if (count > 4 || (count > 2 && has_function)) return "{... " + std::to_string(count) + " fields}";
    lines.reserve(count);
    for (const auto& [name, field] : table.fields) lines.push_back(field_entry("", name, field_type_text(data, field, depth)));
    std::sort(lines.begin(), lines.end());
    std::string text = "{";
    append_joined(text, lines, ", ");
    text += "}";
    return text;
  }
  return "table";
}

std::string write_type_step(const AnalysisData& data, const ValueType& type, std::uint64_t depth) {
  // Both limits are needed: depth bounds a single chain of nesting, while the budget stops wide
  // types whose branches are each shallow but many.
  if (depth >= TEXT_DEPTH_LIMIT || text_budget_spent()) return "?";
  switch (type.kind()) {
    case TypeKind::Any: return "any";
    case TypeKind::Nil: return "nil";
    case TypeKind::Boolean: {
      const std::optional<bool> value = type.boolean_value();
      return !value ? "boolean" : *value ? "true" : "false";
    }
    case TypeKind::Number: return "number";
    case TypeKind::String:
      if (type.is_string_literal()) return "\"" + type.text() + "\"";
      return "string";
    case TypeKind::Function: {
      const std::optional<FunctionIndex> id = type.function_index();
      if (!id) return "function";
      std::string text = function_text(data, *id, depth);
      // Overloads take lines of their own, which fits a function presented by itself but not one
      // inside another type.
      if (depth == 0) text += overload_lines(data, data.function(*id));
      return text;
    }
    case TypeKind::Table: {
      const std::optional<TableIndex> id = type.table_index();
      if (!id) return "table";
      return table_id_text(data, *id, depth);
    }
    case TypeKind::Union: {
      const std::span<const ValueType> members = type.members();
      // Wrapped members are replaced by their inner types and the union is rebuilt, so that the
      // literal count, the repeat test and the optional form in union_text see what will be
      // written. The wrapper itself leaves no trace in the text.
      if (std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::CaseInsensitive); })) {
        std::vector<ValueType> plain;
        plain.reserve(members.size());
        for (const ValueType& m : members) plain.push_back(m.is(TypeKind::CaseInsensitive) ? m.inner() : m);
        return write_type(data, ValueType::union_of(std::move(plain)), depth);
      }
      return union_text(data, type, depth);
    }
    case TypeKind::Intersection: return intersection_text(data, type, depth);
    case TypeKind::TypeVariable:
    case TypeKind::OpaqueAlias:
    case TypeKind::NumberLiteral: return type.text();
    case TypeKind::Userdata: return "userdata";
    case TypeKind::Thread: return "thread";
    case TypeKind::KeyOf: return "keyof " + type.text();
    case TypeKind::Secret:
      // A hidden secret adds nothing to the text, so its inner type keeps the depth; a shown one
      // nests it a level deeper.
      if (secrets_hidden(data)) return write_type(data, type.inner(), depth);
      return "secret<" + write_type(data, type.inner(), depth + 1) + ">";
    case TypeKind::CaseInsensitive: return write_type(data, type.inner(), depth);
    case TypeKind::FunctionSig: return signature_text(data, type.function_shape(), depth);
    case TypeKind::TableShape: return shape_text(data, type.table_shape(), depth);
  }
  // Reached if the kind matches none of the cases; the switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return "?";
}

std::string write_type(const AnalysisData& data, const ValueType& type, std::uint64_t depth) {
  // Must be read before the nested types are written, as they raise the count themselves; reading
  // it afterwards would add their bytes a second time.
  const std::size_t before = text_budget_used();
  // Unwrapping steps recurse at the same depth, so the depth limit alone does not bound the stack
  // used; each step therefore goes through grow_stack.
  std::string text = platform::grow_stack([&] { return write_type_step(data, type, depth); });
  text_budget_note(before, text.size());
  return text;
}

// A parameter named self below the presented type names the receiver's table rather than
// expanding it.
std::uint64_t param_depth(std::string_view name, std::uint64_t depth) {
  // A `self` at depth 2 is written at 5, where field lists are no longer expanded. From 6 on the
  // depth is kept, so it never moves back to a shallower level.
  if (name == "self" && depth > 0) return depth >= 6 ? depth : EXPAND_DEPTH_LIMIT;
  return depth + 1;
}

}  // namespace

std::string type_to_text(const AnalysisData& data, const ValueType& type, std::uint64_t depth) {
  // Called from inside another text, this scope joins the running count; called from outside, it
  // starts a new one, so earlier texts do not shorten this one.
  TextBudgetScope scope;
  return write_type(data, type, depth);
}

std::string signature_text(const AnalysisData& data, const core::FunctionShape& shape, std::uint64_t depth) {
  // Opens its own scope because it is also an entry point; when write_type_step calls it, the
  // outer count simply goes on.
  TextBudgetScope scope;
  std::string params;
  for (std::size_t i = 0; i < shape.params.size(); ++i) {
    const core::ShapeParam& p = shape.params[i];
    if (i > 0) params += ", ";
    params += p.name;
    if (p.optional) params += "?";
    params += ": " + write_type(data, p.ty, param_depth(p.name, depth));
  }
  // The dots come last and need a comma only after named parameters: "fun(...)" or "fun(a: number,
  // ...)".
  if (shape.is_vararg) params += params.empty() ? "..." : ", ...";
  std::vector<std::string> returns;
  returns.reserve(shape.returns.size());
  for (const ValueType& r : shape.returns) returns.push_back(write_type(data, r, depth + 1));
  if (returns.empty()) return "fun(" + params + ")";
  return "fun(" + params + "): " + join_with_comma(returns);
}

// Numbers are looked up before strings; a number comes back as its recorded text and a string in
// quotes. An expression that is neither gives none.
std::optional<std::string> constant_value_text(const AnalysisData& data, ExprId expr) {
  // A global expression is looked up in the store's maps and any other in the file's. Without a
  // store, a global one is tried in the file's maps too.
  const bool shared = expr.is_global() && data.shared;
  if (shared) {
    if (const auto it = data.store().number_literals.find(expr); it != data.store().number_literals.end())
      return it->second;
  } else if (const auto it = data.number_values.find(expr); it != data.number_values.end()) {
    return it->second;
  }
  const std::string* text = nullptr;
  if (shared) {
    if (const auto it = data.store().string_literals.find(expr); it != data.store().string_literals.end())
      text = &it->second;
  } else if (const auto it = data.string_values.find(expr); it != data.string_values.end()) {
    text = &it->second;
  }
  if (text) return "\"" + *text + "\"";
  return std::nullopt;
}

std::string class_field_line(const AnalysisData& data, std::string_view indent, std::string_view name,
                             const FieldInfo& field, bool show_constants, std::uint64_t depth) {
  std::string line(indent);
  line += name;
  // A known constant replaces the type, as in `  RED = 1`. If the value is not a recorded literal,
  // the line falls back to name and type.
  if (show_constants) {
    if (std::optional<std::string> value = constant_value_text(data, field.value_expr)) {
      line += " = ";
      line += *value;
      return line;
    }
  }
  line += ": ";
  line += field_type_text(data, field, depth);
  return line;
}

// Opens nested intersections depth first and keeps the order: `A & (B & C)` gives A, B, C.
// Repeated members are kept, and a list without intersections comes back as a copy.
std::vector<ValueType> flatten_intersection(std::span<const ValueType> members) {
  std::vector<ValueType> out;
  for (const ValueType& m : members) {
    if (m.is(TypeKind::Intersection)) {
      std::vector<ValueType> inner = platform::grow_stack([&] { return flatten_intersection(m.members()); });
      for (ValueType& t : inner) out.push_back(std::move(t));
    } else {
      out.push_back(m);
    }
  }
  return out;
}

std::optional<std::string> array_type_text(const AnalysisData& data, const ValueType& type) {
  if (!type.is(TypeKind::Table) || !type.table_index()) return std::nullopt;
  const TableInfo& table = data.table(*type.table_index());
  // None when the extra type equals the value type, since the ordinary text of the table already
  // shows that element type.
  if (!table.extra_type || (table.value_type && table.value_type->eq(*table.extra_type))) return std::nullopt;
  const std::string text = type_to_text(data, *table.extra_type, 1);
  return element_needs_parentheses(*table.extra_type) ? "(" + text + ")[]" : text + "[]";
}

// Puts type arguments after a class name that was already written: "Box?" with the argument string
// becomes "Box<string>?". Whatever does not fit the pattern returns the given text unchanged.
std::string generic_instance_text(const AnalysisData& data, std::string text, const ValueType& type,
                                  std::span<const ValueType> args) {
  // An argument that is still a type variable has no concrete type to show, so the text keeps its
  // plain name.
  if (args.empty() || std::any_of(args.begin(), args.end(), [](const ValueType& a) { return a.is(TypeKind::TypeVariable); }))
    return text;
  const ValueType* instance = &type;
  bool optional = false;
  // An optional class arrives as a union with nil; the class is taken out and the "?" put back
  // after the arguments.
  if (type.is(TypeKind::Union) && type.members().size() == 2 && is_nil(type.members()[0]) != is_nil(type.members()[1])) {
    instance = is_nil(type.members()[0]) ? &type.members()[1] : &type.members()[0];
    optional = true;
  }
  if (!instance->is(TypeKind::Table) || !instance->table_index()) return text;
  const std::optional<std::string>& name = data.table(*instance->table_index()).name;
  // The result is rebuilt from the name and drops the rest of the text, so the text must at least
  // begin with that name.
  if (!name || !text.starts_with(*name)) return text;
  return *name + "<" + type_args_text(data, args) + (optional ? ">?" : ">");
}

bool is_hidden_intersection_member(const AnalysisData& data, TableIndex table) {
  if (!data.shared) return false;
  // Store classes are hidden by their flag and other tables by the store's set. Callers must
  // provide for the case that every member is hidden, as intersection_text does.
  if (table.is_global() && data.table(table).is_class) return true;
  return data.store().has_symbol_name_id(table);
}

bool global_class_is_table(TableIndex table, const model::SymbolVersion& version) {
  // A version without a resolved type does not match, so an unresolved global never lends its name
  // to a table.
  return version.resolved && version.resolved->eq(ValueType::table(table));
}

}  // namespace orvane::engine::analysis::queries
