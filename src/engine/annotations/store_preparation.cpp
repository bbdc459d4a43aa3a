// Whole-list steps over scanned globals before the store build: enum tables, constructed members
// and the names of class producers.
#include "engine/annotations/store_preparation.hpp"

#include <string>
#include <utility>

#include "engine/annotations/template_expansion.hpp"

namespace orvane::engine::annotations {

// A constructor that is missing or outside `class_producers` passes at once, whatever `name` is.
// For a producer, the name must be a stub class and must not be declared by the workspace: with
// producer `make`, a stub-only `Frame` gives true, and a `Frame` in both places gives false.
bool template_test(const TemplateTestContext& context, std::string_view name,
                   std::optional<std::string_view> constructor_name) {
  if (!constructor_name || !context.class_producers.contains(*constructor_name)) return true;
  // The callback may be unset. Testing it first avoids calling an empty `std::function`, which
  // throws, and makes every name count as no stub class.
  const bool stub_class = context.is_stub_class && context.is_stub_class(name);
  if (!stub_class) return false;
  return context.workspace_classes.empty() || !context.workspace_classes.contains(name);
}

// ---- enum tables ----

namespace {

// The call a record's value comes from: a field or a plain global given a call's result.
const value_kind::FunctionCall* enum_value_call(const ExternalGlobal& record) {
  // The returned pointer refers into `record`, so it is valid only while the record lives and
  // keeps its kind.
  if (const auto* f = record.kind.as<global_kind::Field>()) return f->value.as<value_kind::FunctionCall>();
  if (const auto* v = record.kind.as<global_kind::Value>()) return v->value.as<value_kind::FunctionCall>();
  return nullptr;
}

// Argument lists past this length look their keys up in a map rather than walking the entries.
constexpr std::size_t kEnumLinearKeys = 16;

}  // namespace

// Cheap rejections come first, and the entries are built only for a record that passes them all.
// An empty optional means the record stays as it is; a returned list has at least one entry,
// because a call without string arguments was refused.
std::optional<std::vector<TableFieldKind>> enum_members(const NamePathSet& enum_makers, const ExternalGlobal& record) {
  const value_kind::FunctionCall* call = enum_value_call(record);
  if (!call || call->string_args.empty() || enum_makers.empty() || !enum_makers.contains(call->callee)) {
    return std::nullopt;
  }
  // A declared type blocks the expansion unless it is the only one and simply names the first
  // argument. That argument is not consumed by the match: it still becomes the first entry, with
  // number 1.
  if (!record.rare().types.empty() && !(record.rare().types.size() == 1 && record.rare().types.front().is_simple(call->string_args.front()))) {
    return std::nullopt;
  }
  std::vector<TableFieldKind> entries;
  entries.reserve(call->string_args.size());
  StringKeyMap<std::size_t> places;
  const bool use_map = call->string_args.size() > kEnumLinearKeys;
  for (std::size_t i = 0; i < call->string_args.size(); ++i) {
    const std::string& key = call->string_args[i];
    // Numbers follow the argument's position, not the entry's. For the arguments A, B, A the
    // entries start as A = 1 and B = 2, then the third argument finds A at place 0 and makes it 3,
    // giving A = 3, B = 2.
    FieldValueKind value = value_kind::Number{std::to_string(i + 1)};
    // The current size stands for "not seen yet": either lookup below lowers it to an existing
    // place, and otherwise it is the index the new entry will get.
    std::size_t place = entries.size();
    if (use_map) {
      if (auto it = places.find(key); it != places.end()) place = it->second;
    } else {
      for (std::size_t j = 0; j < entries.size(); ++j) {
        if (entries[j].key == key) {
          place = j;
          break;
        }
      }
    }
    if (place < entries.size()) {
      entries[place].kind = std::move(value);
      continue;
    }
    // The map stores an index, not a pointer, and must be filled before the push while `place`
    // still equals the coming index.
    if (use_map) places.emplace(key, place);
    entries.push_back(TableFieldKind{key, std::move(value)});
  }
  return entries;
}

// The first loop looks for the first record that expands, so a list with none is borrowed without
// copying a record. From that record on, a full new list is built in the original order.
PreparedLists expand_enum_assignments(const GlobalLists& globals, const NamePathSet& enum_makers) {
  if (enum_makers.empty()) return PreparedLists::borrow(globals);
  auto it = globals.begin();
  std::optional<std::vector<TableFieldKind>> entries;
  for (; it != globals.end(); ++it) {
    entries = enum_members(enum_makers, *it);
    if (entries) break;
  }
  if (!entries) return PreparedLists::borrow(globals);

  std::vector<ExternalGlobal> result;
  result.reserve(globals.size());
  result.insert(result.end(), globals.begin(), it);
  // The entries of the first hit were already computed by the search above, so `enum_members` runs
  // again only for the records after it.
  for (bool first = true; it != globals.end(); ++it, first = false) {
    const ExternalGlobal& record = *it;
    if (!first) entries = enum_members(enum_makers, record);
    if (!entries) {
      result.push_back(record);
      continue;
    }
    if (const auto* f = record.kind.as<global_kind::Field>()) {
      ExternalGlobal table = record;
      // `f` points into `record`, not into the copy, so replacing the copy's kind does not disturb
      // the path and name being read. A field stays one record, with its entries nested in the
      // table value.
      table.kind = global_kind::Field{f->owner_path, f->name, value_kind::Table{std::move(*entries)}};
      table.edit_rare().types.clear();
      result.push_back(std::move(table));
      continue;
    }
    ExternalGlobal table = record;
    table.kind = global_kind::Table{};
    // Any type left here is the one that matched the first argument. It is cleared on the table
    // and on each member, since the members are copied from the original record, which still
    // carries it.
    table.edit_rare().types.clear();
    result.push_back(std::move(table));
    // For a global E with the arguments A and B the list receives the table E, then a field A with
    // number 1 and a field B with number 2. Each copy keeps the record's name and has an empty
    // owner path, so it sits directly under E.
    for (TableFieldKind& entry : *entries) {
      ExternalGlobal member = record;
      member.kind = global_kind::Field{{}, std::move(entry.key), std::move(entry.kind)};
      member.edit_rare().types.clear();
      result.push_back(std::move(member));
    }
  }
  return PreparedLists::own(std::move(result));
}

PreparedGlobals expand_enum_assignments(const std::vector<ExternalGlobal>& globals, const NamePathSet& enum_makers) {
  const GlobalLists lists(globals);
  PreparedLists prepared = expand_enum_assignments(lists, enum_makers);
  // The borrow must name the caller's vector: a borrowed `prepared` points at `lists`, which ends
  // with this function.
  if (!prepared.is_copy()) return PreparedGlobals::borrow(globals);
  return PreparedGlobals::own(std::move(prepared).take_copy());
}

// ---- constructed members ----

PreparedLists expand_constructed_members(const GlobalLists& globals, const TemplateTestContext& context) {
  // The lambda holds the context by reference and is also stored in `expansion` below, so both may
  // be used only during this call.
  auto holds = [&context](std::string_view name, std::optional<std::string_view> constructor) {
    return template_test(context, name, constructor);
  };
  auto constructor_of = [](const ExternalGlobal& record) -> std::optional<std::string_view> {
    if (record.working().constructor_name) return std::string_view(*record.working().constructor_name);
    return std::nullopt;
  };

  TemplateExpansion expansion;
  // Indexed by a record's position over all lists together. Both passes advance `i` once per
  // record in the same order, including skipped ones, or the flags would belong to other records.
  std::vector<bool> is_template(globals.size(), false);
  std::size_t i = 0;
  for (auto it = globals.begin(); it != globals.end(); ++it, ++i) {
    const ExternalGlobal& record = *it;
    if (!record.working().owner_label || !holds(record.name, constructor_of(record))) continue;
    is_template[i] = true;
    // The key joins the source path with the label, so a lookup needs both. The group stores
    // pointers to the caller's records, which stay put because new records go into the separate
    // `changed` list.
    const TemplateKeyView key = template_key(record.source_path, *record.working().owner_label);
    // One hashed search finds the group or makes it.
    expansion.templates.try_emplace(key).first->second.push_back(&record);
  }
  expansion.drop_declared_type = holds;

  // Without templates no member can be added, but a declared type may still have to go. This scan
  // stops at the first such field and borrows the whole input when there is none.
  if (expansion.templates.empty()) {
    bool drops_a_type = false;
    for (const ExternalGlobal& record : globals) {
      if (!record.working().value_source_label || record.rare().types.size() != 1 || record.kind.kind() != GlobalKindIndex::Field) {
        continue;
      }
      const std::string* type_name = record.rare().types.front().simple_text();
      if (type_name && holds(*type_name, constructor_of(record))) {
        drops_a_type = true;
        break;
      }
    }
    if (!drops_a_type) return PreparedLists::borrow(globals);
  }

  // Only the records the step changes or adds are copied; runs of untouched records are read
  // where the caller keeps them.
  std::vector<ExternalGlobal> changed;
  // Owned parts are kept as index ranges because `changed` may reallocate while it grows; spans
  // over it are made only after the list has reached its final place.
  std::vector<PreparedLists::Part> parts;
  auto add_owned = [&parts](std::size_t begin, std::size_t end) {
    if (begin == end) return;
    if (!parts.empty() && parts.back().owned && parts.back().end == begin) {
      parts.back().end = end;
      return;
    }
    parts.push_back({true, {}, begin, end});
  };
  i = 0;
  // A borrowed run is one span, so it cannot cross from one list into the next. Each list starts
  // its own run and flushes the rest at its end.
  for (const GlobalLists::Part& list : globals.parts()) {
    std::size_t run = 0;  // first record of the current untouched run
    for (std::size_t j = 0; j < list.size(); ++j, ++i) {
      const ExternalGlobal& record = list[j];
      const bool drops = !is_template[i] && finalize_drops_type(record, expansion.drop_declared_type);
      // Everything pushed from here on belongs to this record: first its replacement without the
      // type, if any, then the members copied from templates. The range from `before` keeps them
      // at the record's position.
      const std::size_t before = changed.size();
      if (drops) changed.push_back(finalize_record_copy(record, expansion.drop_declared_type));
      if (!is_template[i] && record.working().value_source_label) {
        expand_member_templates(expansion, record, template_key(record.source_path, *record.working().value_source_label),
                                changed);
      }
      // A template is neither kept nor replaced, so it ends the run and adds nothing, which
      // removes it from the result.
      const bool kept = !is_template[i] && !drops;
      if (!is_template[i] && !drops && changed.size() == before) continue;
      // The run ends here: up to and including this record when it stays as it is.
      const std::size_t run_end = kept ? j + 1 : j;
      if (run < run_end) parts.push_back({false, list.subspan(run, run_end - run), 0, 0});
      add_owned(before, changed.size());
      run = j + 1;
    }
    if (run < list.size()) parts.push_back({false, list.subspan(run), 0, 0});
  }
  return PreparedLists::splice(std::move(changed), parts);
}

PreparedGlobals expand_constructed_members(const std::vector<ExternalGlobal>& globals,
                                           const TemplateTestContext& context) {
  const GlobalLists lists(globals);
  PreparedLists prepared = expand_constructed_members(lists, context);
  // As with the enum step, an unchanged result must refer to the caller's vector and not to the
  // local view. A spliced result is joined into one list here, while `lists` and the caller's
  // records are still there.
  if (!prepared.is_copy()) return PreparedGlobals::borrow(globals);
  return PreparedGlobals::own(std::move(prepared).take_copy());
}

// ---- class producers ----

namespace {

// The part of a function's dotted or method name after its last separator, trailing ones passed.
std::string_view producer_candidate(std::string_view name) {
  // "A.B.make" gives "make", and "A:make." gives the same after its last dot is passed. A name of
  // separators alone is returned whole, so the result is empty only for an empty name.
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ':')) --end;
  if (end == 0) return name;
  const std::size_t sep = name.find_last_of(".:", end - 1);
  return sep == std::string_view::npos ? name.substr(0, end) : name.substr(sep + 1, end - sep - 1);
}

// Some parameter's type spells a generic name in backticks that some result type mentions.
bool producer_returns_argument_type(std::span<const std::string> generic_names, std::span<const ParamInfo> params,
                                    const std::vector<AnnotationType>& results) {
  if (generic_names.empty()) return false;
  for (const ParamInfo& param : params) {
    const std::optional<std::string> name = param.typ.is_one_of_names(generic_names);
    if (!name) continue;
    for (const AnnotationType& result : results) {
      if (result.mentions_name(*name)) return true;
    }
  }
  return false;
}

// The function's own signature and each overload are tested separately, so a parameter of one
// never pairs with a result of another. The generic names are shared by all of them.
bool producer_signature_matches(std::span<const std::string> generic_names, std::span<const ParamInfo> params,
                                const std::vector<AnnotationType>& results, const std::vector<OverloadSig>& overloads) {
  if (producer_returns_argument_type(generic_names, params, results)) return true;
  for (const OverloadSig& sig : overloads) {
    if (producer_returns_argument_type(generic_names, sig.params, sig.returns)) return true;
  }
  return false;
}

std::vector<std::string> producer_generic_names(const std::vector<GenericDoc>& generics) {
  std::vector<std::string> names;
  names.reserve(generics.size());
  for (const GenericDoc& g : generics) names.push_back(g.name);
  return names;
}

}  // namespace

StringKeySet class_producer_names(const GlobalLists& globals,
                                  std::span<const ClassDeclaration> classes) {
  StringKeySet names;
  for (const ExternalGlobal& record : globals) {
    std::string_view candidate;
    if (record.kind.kind() == GlobalKindIndex::Function) {
      // Functions and methods enter the set under their last segment alone, so equal names in
      // different tables share one entry. Classes below enter under their full name.
      candidate = producer_candidate(record.name);
    } else if (const auto* m = record.kind.as<global_kind::Method>()) {
      candidate = m->name;
    } else {
      continue;
    }
    if (candidate.empty()) continue;
    // Without generics no signature can return an argument's type.
    if (record.rare().defclass ||
        (!record.rare().generics.empty() &&
         producer_signature_matches(producer_generic_names(record.rare().generics), record.params,
                                    record.rare().types, record.rare().overloads))) {
      names.emplace(candidate);
    }
  }
  for (const ClassDeclaration& cls : classes) {
    if (cls.overloads.empty()) continue;
    // The class's own generic names (`---@class C<T>`) and its `---@generic` lines both count.
    std::vector<std::string> generic_names = cls.generic_names;
    for (const GenericDoc& g : cls.generics) generic_names.push_back(g.name);
    for (const OverloadSig& sig : cls.overloads) {
      // One matching overload is enough, and a class without overloads was passed over before its
      // generic names were copied.
      if (producer_returns_argument_type(generic_names, sig.params, sig.returns)) {
        names.emplace(cls.name);
        break;
      }
    }
  }
  return names;
}

}  // namespace orvane::engine::annotations
