// The harvest of one writer file's writes into shared tables.
#include "engine/analysis/deferred/field_write_harvest.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/field_write_records.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;

// Compares with ValueType::eq and keeps first-seen order, so the result depends on the order in
// which the callers visit writes.
void add_unique(std::vector<ValueType>& list, ValueType type) {
  if (std::none_of(list.begin(), list.end(), [&](const ValueType& t) { return t.eq(type); }))
    list.push_back(std::move(type));
}

// A table literal with positional entries whose element types mix a non-table with
// others (the value type, else the entries' display types).
bool is_mixed_table(const FileAnalysis& analysis, ExprId value) {
  // A literal whose table belongs to the store is not judged and counts as not mixed.
  const Expr::TableConstructor* ctor = analysis.expr(value).as<Expr::TableConstructor>();
  if (!ctor || ctor->table.is_global()) return false;
  const TableInfo& table = analysis.table(ctor->table);
  if (table.items.empty()) return false;
  std::vector<ValueType> elements;
  // A known value type decides alone: if it is not a union the entries are not looked at, and if
  // it is, its members stand in for the element types.
  if (table.value_type) {
    if (!table.value_type->is(TypeKind::Union)) return false;
    elements.assign(table.value_type->members().begin(), table.value_type->members().end());
  } else {
    // Entries without a display type add nothing, so a literal with one number and one untyped
    // entry has a single element type and is not mixed.
    for (ExprId item : table.items)
      if (std::optional<ValueType> shown = queries::expr_display_type(analysis, item)) add_unique(elements, std::move(*shown));
  }
  // Needs two distinct types with at least one non-table: number with table qualifies, number with
  // string does too, two table shapes do not.
  return elements.size() >= 2 && std::any_of(elements.begin(), elements.end(), [](const ValueType& m) {
           return !m.is(TypeKind::Table) && !m.is(TypeKind::TableShape);
         });
}

// Literal-free key type that may name a field: any, string, or a union of any/nil/string.
bool key_names_fields(const ValueType& key) {
  if (key.is(TypeKind::Any) || key.is(TypeKind::String)) return true;
  if (!key.is(TypeKind::Union)) return false;
  const auto members = key.members();
  // One foreign member spoils the union: string|nil passes, string|number fails.
  return std::all_of(members.begin(), members.end(), [](const ValueType& m) {
    return m.is(TypeKind::Any) || m.is(TypeKind::Nil) || m.is(TypeKind::String);
  });
}

// receiver[#receiver + 1]
bool is_append_key(const FileAnalysis& analysis, ExprId key, ExprId receiver) {
  // The shape is matched literally, with the length on the left: 1 + #t is not taken for an
  // append.
  const Expr::Binary* add = analysis.expr(key).as<Expr::Binary>();
  if (!add || add->op != model::OperatorCode::Add) return false;
  const Expr::Unary* len = analysis.expr(add->lhs).as<Expr::Unary>();
  const Expr::Constant* one = analysis.expr(add->rhs).as<Expr::Constant>();
  if (!len || len->op != model::OperatorCode::Len || !one) return false;
  // The recorded text of the number is compared, so t[#t + 2] is refused.
  const auto number = analysis.number_values.find(add->rhs);
  if (number != analysis.number_values.end() && number->second != "1") return false;
  // Operand and receiver are matched by the table they show, not by spelling, so a local alias of
  // the same table counts. Both must carry a table index; two bare tables prove nothing.
  const auto a = queries::expr_display_type(analysis, len->operand);
  const auto b = queries::expr_display_type(analysis, receiver);
  return a && b && a->eq(*b) && a->table_index();
}

// The table and field a receiver expression T.F denotes.
std::optional<std::pair<TableIndex, std::string>> receiver_path(const FileAnalysis& analysis, ExprId receiver) {
  const Expr::FieldAccess* access = analysis.expr(receiver).as<Expr::FieldAccess>();
  if (!access) return std::nullopt;
  // Just the last step is split off: for a.b.c the display type of a.b gives the table and c is
  // the field. An owner without a table index has no record to file the write under.
  const std::optional<ValueType> owner = queries::expr_display_type(analysis, access->receiver);
  if (!owner || !owner->is(TypeKind::Table) || !owner->table_index()) return std::nullopt;
  return std::pair{*owner->table_index(), access->name};
}

// Works for one file and one run: the passes read the finished analysis and merge what they find
// into out_, where one (table name, field name) entry gathers flags and types from several passes.
// The store, the analysis and out_ are held by reference and must outlive the object.
class FieldWriteHarvester {
 public:
  // Dereferences the store at once, so the caller must have ruled out a null one.
  FieldWriteHarvester(const StoreRef& index, std::string_view path, const syntax::SyntaxTree& tree,
                      const FileAnalysis& analysis, FieldWriteHarvest& out)
      : index_(*index),
        analysis_(analysis),
        out_(out),
        table_map_(table_map_of(map_file_tables_to_store(analysis, tree, *index))),
        names_(harvest_into_index(analysis, *index, path)),
        ctx_(table_map_, std::string(path)),
        path_(path) {}

  // The order matters: records_ feeds plain_writes and member_writes, and declared_types comes
  // last because it walks the finished entries and reads the is_write, drop_nil and assigns_table
  // flags set before it.
  void run() {
    records_ = field_write_records(analysis_);
    plain_writes();
    shared_table_fields();
    member_writes();
    indexed_writes();
    declared_types();
  }

 private:
  // Creates the entry on first use, so the passes call it after their skip tests; an early call
  // would leave an empty entry for a write that was passed over.
  FieldHarvest& entry(const std::string& table, const std::string& field) { return out_[{table, field}]; }

  // Literals are widened before the conversion, and the shared context is reset for each type so
  // that nothing carries over from the one before.
  ValueType harvest(const ValueType& type) {
    ctx_.reset();
    return harvest_expr_type(type.widen_literals(), analysis_, index_, 0, &analysis_, ctx_);
  }

  void plain_writes() {
    for (const FieldWriteRecord& record : records_) {
      const std::optional<std::string> name = shared_table_name(names_, index_, record.table);
      if (!name) continue;
      FieldHarvest& h = entry(*name, record.field);
      h.is_write = 1;
      // Sticky: one nil write among several marks the field, and declared_types then strips nil
      // from its declared type.
      h.drop_nil |= record.nil_tolerant ? 1 : 0;
      // A mixed literal is recorded as a bare table and its element types are dropped;
      // assigns_table later fixes the declared type to table as well.
      if (is_mixed_table(analysis_, record.value)) {
        h.assigns_table = 1;
        add_unique(h.types, ValueType::table());
        continue;
      }
      // A value without a display type leaves a flag instead of a type, so readers can tell an
      // incomplete type list from a complete one.
      const std::optional<ValueType> shown = queries::expr_display_type(analysis_, record.value);
      if (!shown) h.has_untyped_write = 1;
      else add_unique(h.types, harvest(*shown));
    }
  }

  // The tables shared by name, with the tables merged into them, by id.
  std::vector<std::pair<TableIndex, std::string>> shared_tables() const {
    std::vector<std::pair<TableIndex, std::string>> list;
    auto mirrored = [&](TableIndex t) {
      return analysis_.ir.stub_table_links.contains(t) || analysis_.ir.class_links.contains(t);
    };
    // A table merged into a named one is listed under the target's name. With 7 merged into 3 and
    // 3 named "Shop", the list holds (3, "Shop") and (7, "Shop"), provided 3 is itself neither
    // merged nor mirrored.
    for (const auto& [source, target] : analysis_.merged_tables) {
      const auto name = names_.names.find(target);
      if (name != names_.names.end() && !mirrored(source)) list.emplace_back(source, name->second);
    }
    // Merged tables are left to the loop above, which knows them by their target's name; without
    // this test one that also has its own name would be listed twice.
    for (const auto& [table, name] : names_.names)
      if (!mirrored(table) && !analysis_.merged_tables.contains(table)) list.emplace_back(table, name);
    // Fixes the visiting order by table id, so the order of the harvested types does not hang on
    // map iteration.
    std::sort(list.begin(), list.end());
    return list;
  }

  // Overlaps with plain_writes on purpose of coverage: this pass also reaches merged tables and
  // values owned by the store, but looks at value_expr alone, not at a field's further values.
  // Types both passes find are stored once by add_unique.
  void shared_table_fields() {
    for (const auto& [table, name] : shared_tables()) {
      const TableInfo& record = analysis_.table(table);
      std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
      for (const auto& [field_name, field] : record.fields) fields.emplace_back(field_name, &field);
      std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [field_name, field] : fields) {
        // Tested before entry() is called, so a field that holds just nil gets no entry from this
        // pass.
        if (is_nil_constant(analysis_, field->value_expr)) continue;
        FieldHarvest& h = entry(name, std::string(field_name));
        h.is_write = 1;
        const std::optional<ValueType> shown = queries::expr_display_type(analysis_, field->value_expr);
        if (!shown) h.has_untyped_write = 1;
        else add_unique(h.types, harvest(*shown));
      }
    }
  }

  // Does not set is_write: an entry that exists through member writes alone gets no declared type.
  void member_writes() {
    for (const NestedTableWrite& write : collect_nested_writes(names_, analysis_, index_, records_)) {
      const std::optional<ValueType> shown = queries::expr_display_type(analysis_, write.value);
      if (!shown) continue;
      const ValueType widened = shown->widen_literals();
      ValueType harvested = harvest(widened);
      // Any says nothing about a member and is dropped, unless the value was a known table that
      // the conversion could not express; that one is kept as a bare table.
      if (harvested.is(TypeKind::Any)) {
        if (!(widened.is(TypeKind::Table) && widened.table_index())) continue;
        harvested = ValueType::table();
      }
      if (harvested.is(TypeKind::Nil)) continue;
      core::ExternalLocation at;
      at.path = path_;
      // Name range and full range are both the range of the write, and the file stands as place
      // and as analyzing file.
      at.start = at.name_start = write.range.start;
      at.end = at.name_end = write.range.end;
      at.analyzed_in = path_;
      record_nested_write(entry(write.table_name, write.field).nested_fields.edit(), write.member, std::move(harvested), at);
    }
  }

  void indexed_writes() {
    for (const DynamicKeyWrite& write : analysis_.indexed_writes) {
      // A key with a known string value names one particular member and is no dynamic key; storing
      // nil adds no element type.
      if (analysis_.string_values.contains(write.key) || is_nil_constant(analysis_, write.value)) continue;
      const auto receiver = receiver_path(analysis_, write.receiver);
      if (!receiver) continue;
      // An append key is a number, which the key test would refuse, so it is recognised first.
      // T.F[#T.F + 1] = v is kept, T.F[i] with a number i is skipped, and a key of unknown type is
      // kept.
      if (!is_append_key(analysis_, write.key, write.receiver)) {
        const std::optional<ValueType> key = queries::expr_display_type(analysis_, write.key);
        if (key && !key_names_fields(*key)) continue;
      }
      const std::optional<std::string> name = shared_table_name(names_, index_, receiver->first);
      if (!name) continue;
      FieldHarvest& h = entry(*name, receiver->second);
      h.has_indexed_writes = 1;
      const std::optional<ValueType> shown = queries::expr_display_type(analysis_, write.value);
      // Unlike a plain write, an untyped value enters the list as any rather than raising a flag.
      add_unique(h.indexed_value_types, shown ? harvest(*shown) : ValueType::any());
    }
  }

  // Looks in three places, most specific first: fields of the given tables that hold a value of
  // this file, then such a field with store values alone, then the store's class of that name. The
  // first place that has the field decides, even when its type is unknown.
  std::optional<ValueType> declared_type(const std::vector<TableIndex>& tables, const std::string& table_name,
                                         const std::string& field_name) const {
    std::vector<ValueType> own;
    std::size_t own_fields = 0;
    for (TableIndex t : tables) {
      const FieldInfo* field = analysis_.table(t).fields.find(field_name);
      if (!field) continue;
      const bool file_value = !field->value_expr.is_global() ||
                              std::any_of(field->other_exprs.begin(), field->other_exprs.end(),
                                          [](ExprId e) { return !e.is_global(); });
      if (!file_value) continue;
      // Counted before the type is known, so a lone untyped field ends the search with no type
      // instead of falling through to the store's view. With two fields, number and untyped, the
      // union is built from number alone.
      ++own_fields;
      if (auto shown = queries::field_display_type(analysis_, *field)) own.push_back(std::move(*shown));
    }
    if (own_fields == 1) return own.empty() ? std::nullopt : std::optional<ValueType>(own.front());
    if (own_fields > 1) return own.empty() ? std::nullopt : std::optional<ValueType>(ValueType::union_of(own));
    // The lists arrive sorted, so among several tables with the field the lowest id answers.
    for (TableIndex t : tables)
      if (const FieldInfo* field = analysis_.table(t).fields.find(field_name))
        return queries::field_display_type(analysis_, *field);
    const auto cls = index_.classes.find(table_name);
    if (cls == index_.classes.end()) return std::nullopt;
    const FieldInfo* field = find_class_field(cls->second, field_name);
    return field ? queries::field_display_type(analysis_, *field) : std::nullopt;
  }

  // The field on the class table or along its parents (first found, cycles cut).
  const FieldInfo* find_class_field(TableIndex table, const std::string& name) const {
    std::vector<TableIndex> work{table};
    IdSet<TableIndex> seen;
    while (!work.empty()) {
      const TableIndex t = work.back();
      work.pop_back();
      if (!seen.insert(t).second) continue;
      // A store id past the end of this store's tables has no record to read.
      if (t.is_global() && t.position() >= index_.tables.len()) continue;
      // The file's copy of a store table's fields comes first.
      if (const auto overlay = analysis_.field_overlay.find(t); overlay != analysis_.field_overlay.end())
        if (const FieldInfo* field = overlay->second.find(name)) return field;
      const TableInfo& record = analysis_.table(t);
      if (const FieldInfo* field = record.fields.find(name)) return field;
      // Pushed in reverse so that the stack yields parents in declared order: for parents A, B it
      // visits A and A's ancestors before B.
      for (auto p = record.parents.rbegin(); p != record.parents.rend(); ++p) work.push_back(*p);
    }
    return nullptr;
  }

  void declared_types() {
    std::map<std::string, std::vector<TableIndex>> by_name;
    for (const auto& [table, name] : names_.names) by_name[name].push_back(table);
    for (auto& [name, tables] : by_name) std::sort(tables.begin(), tables.end());
    // Stands in for a name that none of this file's tables carry; declared_type then goes straight
    // to the store's class.
    static const std::vector<TableIndex> none;
    for (auto& [key, h] : out_) {
      if (!h.is_write) continue;
      if (h.assigns_table) {
        h.declared = ValueType::table();
        continue;
      }
      const auto listed = by_name.find(key.first);
      std::optional<ValueType> found =
          declared_type(listed == by_name.end() ? none : listed->second, key.first, key.second);
      if (!found) continue;
      ValueType harvested = harvest(*found);
      // Nil is removed after the conversion: number|nil becomes number when the field also has a
      // nil write, and stays as it is otherwise.
      if (h.drop_nil) harvested = harvested.without_nil();
      h.declared = std::move(harvested);
    }
  }

  const PreResolvedGlobals& index_;
  const FileAnalysis& analysis_;
  FieldWriteHarvest& out_;
  // Must stay declared before ctx_, which is built from it; members are initialised in declaration
  // order.
  HarvestTableMap table_map_;
  SharedTableNames names_;
  HarvestContext ctx_;
  std::string path_;
  std::vector<FieldWriteRecord> records_;
};

}  // namespace

void harvest_field_writes(const StoreRef& index, std::string_view path, const syntax::SyntaxTree& tree,
                          const FileAnalysis& analysis, FieldWriteHarvest& out) {
  // Without a store there are no shared tables to write to, and the constructor would dereference
  // null.
  if (!index) return;
  FieldWriteHarvester(index, path, tree, analysis, out).run();
}

}  // namespace orvane::engine::analysis::deferred
