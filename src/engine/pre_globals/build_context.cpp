// The build context of declared members.
#include "engine/pre_globals/build_context.hpp"

#include <algorithm>
#include <utility>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals {

namespace kinds = annotations::global_kind;
namespace value_kind = annotations::value_kind;

namespace {

// Joins the root and the first `length` segments of `prefix`, with a '\0' before each segment, so
// that where one name ends and the next begins stays visible. Root `A` with prefix {`B`, `C`}
// gives "A\0B" for length 1 and the bare "A" for length 0. `length` must not exceed the size of
// `prefix`; it is not checked here. The keys of `member_children` are both written and looked up
// through this function, so the two sides agree.
template <class Segments>
std::string children_key(std::string_view root, const Segments& prefix, std::size_t length) {
  std::string key(root);
  for (std::size_t i = 0; i < length; ++i) {
    key.push_back('\0');
    key.append(prefix[i]);
  }
  return key;
}

}  // namespace

// An empty `prefix` asks about the segments directly below the root.
bool BuildContext::has_child(std::string_view root, std::span<const std::string> prefix,
                             std::string_view segment) const {
  if (member_children.empty()) return false;
  auto it = member_children.find(children_key(root, prefix, prefix.size()));
  return it != member_children.end() && it->second.contains(segment);
}

// Walks the globals three times, and the order matters: the first walk fills `member_children`,
// which `has_child` reads in the second, and the second fills `pending`, which the third empties.
// The declared pairs come before all of them because the later steps test against them.
BuildContext build_context(const annotations::GlobalLists& globals,
                           std::span<const annotations::ClassDeclaration> declarations) {
  BuildContext context;
  context.declared_field_pairs = declared_class_field_pairs(declarations);
  const NamePairSet& declared = context.declared_field_pairs;

  // A file's members below one owner come in runs: a record whose root and path equal the
  // last one's would only insert the same segments again, so its keys are not made.
  std::string_view last_root;
  const core::SharedList<std::string>* last_path = nullptr;
  // The table-valued members with an empty path, counted on the way: the pair set then grows
  // once instead of rehashing every key at each doubling.
  std::size_t table_values = 0;
  for (const annotations::ExternalGlobal& g : globals) {
    const core::SharedList<std::string>* path = nullptr;
    if (const auto* m = g.kind.as<kinds::Method>()) path = &m->owner_path;
    if (const auto* f = g.kind.as<kinds::Field>()) {
      path = &f->owner_path;
      if (path->empty() && f->value.as<value_kind::Table>()) ++table_values;
    }
    if (!path || path->empty()) continue;
    // Only the record just before is compared. The four-iterator form of `std::equal` also tells
    // apart paths of different lengths.
    if (last_path && last_root == std::string_view(g.name) &&
        std::equal(path->begin(), path->end(), last_path->begin(), last_path->end()))
      continue;
    last_root = g.name;
    last_path = path;
    // Each segment is filed under the path that leads to it: for root `G` and path {`a`, `b`}, `a`
    // goes under "G" and `b` under "G\0a". The member's own name is not recorded, only its owners.
    for (std::size_t i = 0; i < path->size(); ++i)
      context.member_children[children_key(g.name, *path, i)].insert((*path)[i]);
  }

  context.table_value_pairs.reserve(table_values);
  // Several globals of one class type can each give entries for the same field, hence a list for
  // each pair. The pointers lead into `globals`.
  std::unordered_map<NamePair, std::vector<const EntryList*>, TextPairHash, TextPairEq> pending;
  for (const annotations::ExternalGlobal& g : globals) {
    if (g.kind.as<kinds::Table>()) {
      const std::string* class_name = g.rare().types.empty() ? nullptr : g.rare().types.front().simple_text();
      if (!g.type_from_class || !class_name || class_name->empty()) continue;
      for (const annotations::ScannedField& entry : g.working().table_fields) {
        const auto* nested = entry.kind.as<value_kind::Table>();
        if (!nested) continue;
        const NamePair pair{*class_name, entry.key};
        // A field the class declares itself is left alone: it neither becomes extendable here nor
        // gets pending entries.
        if (declared.contains(pair)) continue;
        context.table_member_pairs.insert(pair);
        pending[pair].push_back(&nested->entries);
      }
    } else if (const auto* f = g.kind.as<kinds::Field>(); f && f->owner_path.empty()) {
      const NamePair pair{g.name, f->name};
      if (f->value.as<value_kind::Table>()) {
        context.table_value_pairs.insert(pair);
        // A table constructor under some other annotation still counts as a table value, but not
        // as a table that further members may extend.
        const bool literal_or_none =
            g.rare().types.empty() || g.rare().types.front().kind() == annotations::AnnotationKind::TableLiteral;
        if (literal_or_none && !declared.contains(pair)) context.table_member_pairs.insert(pair);
      } else if (f->value.as<value_kind::FunctionCall>() && g.rare().types.empty() && !declared.contains(pair) &&
                 context.has_child(g.name, {}, f->name)) {
        context.table_member_pairs.insert(pair);
      }
    }
  }

  // A member below `C.f` claims the entries pending for class `C` and field `f`. Walking the
  // globals instead of `pending` gives the result the globals' order, not a hash order. Pairs that
  // no member extends are dropped with `pending`.
  for (const annotations::ExternalGlobal& g : globals) {
    // Each pair is taken once: with none left the rest of the walk finds nothing.
    if (pending.empty()) break;
    const std::string* first = nullptr;
    if (const auto* m = g.kind.as<kinds::Method>(); m && !m->owner_path.empty()) first = &m->owner_path.front();
    // An untyped field whose value carries no type does not count as extending the table.
    if (const auto* f = g.kind.as<kinds::Field>();
        f && !f->owner_path.empty() && !(g.rare().types.empty() && value_carries_no_type(f->value)))
      first = &f->owner_path.front();
    if (!first) continue;
    auto it = pending.find(NamePair{g.name, *first});
    if (it == pending.end()) continue;
    context.class_field_entries.push_back({it->first.first, it->first.second, std::move(it->second)});
    pending.erase(it);
  }

  for (const annotations::ClassDeclaration& d : declarations) {
    for (const annotations::FieldDoc& field : d.members) {
      if (!field.typ.is_simple("table")) continue;
      const NamePair pair{d.name, field.name};
      if (!declared.contains(pair)) context.declared_table_fields.insert(pair);
    }
  }
  return context;
}

}  // namespace orvane::engine::pre_globals
