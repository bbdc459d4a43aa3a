// ValueType storage: construction, shared nodes with copy-on-write, equality, hashing.
#include "core/value_type.hpp"

#include <array>
#include <type_traits>

#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::core {
namespace {

using detail::TypeNodeBase;

// Holds the text of a String literal, TypeVariable, NumberLiteral or KeyOf. The node doesn't
// record which, so kind_ has to be checked before the cast in node(). A plain String has no node
// at all.
struct TextNode : TypeNodeBase {
  std::string text;
};
// Shared by Union and Intersection. Member order is kept as given, and both eq and hash depend on
// it.
struct ListNode : TypeNodeBase {
  std::vector<ValueType> members;
};
// Secret and CaseInsensitive use the same layout, so only kind_ tells a secret string from a
// case-insensitive one.
struct WrapNode : TypeNodeBase {
  ValueType inner;
};
// Both parts belong to the type's identity: two aliases of the same type under different names are
// not equal.
struct AliasNode : TypeNodeBase {
  std::string name;
  ValueType aliased;
};
struct FunctionNode : TypeNodeBase {
  FunctionShape shape;
};
struct ShapeNode : TypeNodeBase {
  TableShape shape;
};

// Indexed by the numeric value of TypeKind, so the order here must follow the enum: index 7 is
// "Union". A new kind needs its name at the matching position and a larger kTypeKindCount.
constexpr std::array<std::string_view, kTypeKindCount> kKindNames{
    "Any", "Nil", "Boolean", "Number", "String", "Function", "Table", "Union", "Intersection", "TypeVariable",
    "Userdata", "Thread", "OpaqueAlias", "NumberLiteral", "KeyOf", "Secret", "CaseInsensitive", "FunctionSig",
    "TableShape"};

// Accessors call this before they touch word_, because for a kind without a node word_ holds an
// index or 0, not an address.
[[noreturn]] void wrong_variant(std::string_view accessor, TypeKind kind) {
  platform::invariant_stop("ValueType::" + std::string(accessor) + " on " + std::string(kind_name(kind)));
}

// Calls f with the node type that holds the payload of `kind` (a kind with a node).
template <typename F>
void with_node_type(TypeKind kind, F&& f) {
  // This mapping must agree with owns_node and with the node type each accessor casts to. drop
  // deletes and detach copies through it, so a wrong entry would treat the memory as another type.
  switch (kind) {
    // Right only for a String with has_ set; callers test owns_node or know the variant before
    // they come here.
    case TypeKind::String:
    case TypeKind::TypeVariable:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf: f(std::type_identity<TextNode>{}); break;
    case TypeKind::Union:
    case TypeKind::Intersection: f(std::type_identity<ListNode>{}); break;
    case TypeKind::OpaqueAlias: f(std::type_identity<AliasNode>{}); break;
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive: f(std::type_identity<WrapNode>{}); break;
    case TypeKind::FunctionSig: f(std::type_identity<FunctionNode>{}); break;
    case TypeKind::TableShape: f(std::type_identity<ShapeNode>{}); break;
    // f is not called for a kind without a node. A new node kind left out above would end here, so
    // drop would free nothing and detach would set a null node.
    default: break;
  }
}

// The result depends on the order of the calls: mixing a then b generally differs from b then a.
// That suits eq, which compares lists position by position.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) noexcept {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// std::hash promises equal results only within one run of the program, so hashes built on it are
// not fit to be stored.
std::uint64_t hash_text(std::string_view s) noexcept { return std::hash<std::string_view>{}(s); }

}  // namespace

std::string_view kind_name(TypeKind kind) noexcept {
  auto i = static_cast<std::size_t>(kind);
  // A value outside the enum, such as 19, gives "?" instead of reading past the table.
  return i < kKindNames.size() ? kKindNames[i] : std::string_view("?");
}

// Gives up this value's reference and frees the node when it was the last one. Needs owns_node()
// to be true. word_ keeps the old address, so the caller must overwrite it or be the destructor.
void ValueType::drop() noexcept {
  TypeNodeBase* base = node_base();
  // A sole holder skips the atomic write: no other value can take a reference.
  if (!sole_holder()) {
    // The last holder acquires what every other holder did with the node.
    if (base->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  }
  // Freeing a node drops its members' nodes in turn: deep types recurse.
  platform::grow_stack([&] {
    // TypeNodeBase has no virtual destructor, so the node must be deleted through its concrete
    // type for its strings, vectors and inner types to be released.
    with_node_type(kind_, [&]<typename Node>(std::type_identity<Node>) { delete static_cast<Node*>(base); });
  });
}

// Gives this value a node of its own before a write. The copy is made before the old reference is
// dropped, so if the allocation throws, the value still holds its old node.
void ValueType::detach() {
  if (sole_holder()) return;
  // The copy takes references to the node's parts, so it costs one level only.
  TypeNodeBase* copy = nullptr;
  // Node's copy constructor runs TypeNodeBase's, which ignores the source's count and starts at 1.
  // With three holders, the old node goes to 2 after drop and the copy has 1.
  with_node_type(kind_, [&]<typename Node>(std::type_identity<Node>) { copy = new Node(node<Node>()); });
  drop();
  set_node(copy);
}

// ---- construction

ValueType ValueType::boolean(std::optional<bool> value) noexcept {
  ValueType t(TypeKind::Boolean);
  t.has_ = value.has_value();
  // The flag is false when there is no literal; eq and hash look at it only when has_ is set.
  t.flag_ = value.value_or(false);
  return t;
}

ValueType ValueType::string_literal(std::string text) {
  ValueType t(TypeKind::String);
  t.set_node(new TextNode{{}, std::move(text)});
  // Set after the node is in place: has_ is what makes a String own a node, so if the allocation
  // throws, the destructor finds nothing to release.
  t.has_ = true;
  return t;
}

ValueType ValueType::function(std::optional<FunctionIndex> index) noexcept {
  ValueType t(TypeKind::Function);
  // has_ tells a function with index 0 from one with no index, since word_ is 0 in both.
  t.has_ = index.has_value();
  t.word_ = index ? index->value() : 0;
  return t;
}

ValueType ValueType::table(std::optional<TableIndex> index) noexcept {
  ValueType t(TypeKind::Table);
  t.has_ = index.has_value();
  t.word_ = index ? index->value() : 0;
  return t;
}

ValueType ValueType::union_unchecked(std::vector<ValueType> members) {
  ValueType t(TypeKind::Union);
  // The empty braces build the base, whose count starts at 1: the new value is the first holder,
  // so set_node adds no reference.
  t.set_node(new ListNode{{}, std::move(members)});
  return t;
}

ValueType ValueType::intersection(std::vector<ValueType> members) {
  ValueType t(TypeKind::Intersection);
  t.set_node(new ListNode{{}, std::move(members)});
  return t;
}

ValueType ValueType::type_variable(std::string name) {
  ValueType t(TypeKind::TypeVariable);
  t.set_node(new TextNode{{}, std::move(name)});
  return t;
}

ValueType ValueType::opaque_alias(std::string name, ValueType aliased) {
  ValueType t(TypeKind::OpaqueAlias);
  t.set_node(new AliasNode{{}, std::move(name), std::move(aliased)});
  return t;
}

ValueType ValueType::number_literal(std::string text) {
  ValueType t(TypeKind::NumberLiteral);
  t.set_node(new TextNode{{}, std::move(text)});
  return t;
}

ValueType ValueType::key_of(std::string type_name) {
  ValueType t(TypeKind::KeyOf);
  t.set_node(new TextNode{{}, std::move(type_name)});
  return t;
}

ValueType ValueType::secret(ValueType inner) {
  ValueType t(TypeKind::Secret);
  t.set_node(new WrapNode{{}, std::move(inner)});
  return t;
}

ValueType ValueType::case_insensitive(ValueType inner) {
  ValueType t(TypeKind::CaseInsensitive);
  t.set_node(new WrapNode{{}, std::move(inner)});
  return t;
}

ValueType ValueType::function_sig(FunctionShape shape) {
  ValueType t(TypeKind::FunctionSig);
  t.set_node(new FunctionNode{{}, std::move(shape)});
  return t;
}

ValueType ValueType::table_shape(TableShape shape) {
  ValueType t(TypeKind::TableShape);
  t.set_node(new ShapeNode{{}, std::move(shape)});
  return t;
}

// ---- inspection

bool ValueType::is_plain() const noexcept {
  // Kinds that can't carry an optional payload, such as Number or Nil, give false here, not true.
  switch (kind_) {
    case TypeKind::Boolean:
    case TypeKind::String:
    case TypeKind::Function:
    case TypeKind::Table: return !has_;
    default: return false;
  }
}

bool ValueType::is_empty_union() const noexcept {
  return kind_ == TypeKind::Union && node<ListNode>().members.empty();
}

bool ValueType::is_secret_any() const noexcept {
  return kind_ == TypeKind::Secret && node<WrapNode>().inner.is(TypeKind::Any);
}

std::optional<bool> ValueType::boolean_value() const noexcept {
  if (kind_ == TypeKind::Boolean && has_) return flag_;
  return std::nullopt;
}

const std::string* ValueType::string_text() const noexcept {
  // The pointer leads into the shared node and is good only while some value still holds that
  // node.
  return kind_ == TypeKind::String && has_ ? &node<TextNode>().text : nullptr;
}

std::optional<FunctionIndex> ValueType::function_index() const noexcept {
  if (kind_ == TypeKind::Function && has_) return FunctionIndex(word_);
  return std::nullopt;
}

std::optional<TableIndex> ValueType::table_index() const noexcept {
  if (kind_ == TypeKind::Table && has_) return TableIndex(word_);
  return std::nullopt;
}

std::span<const ValueType> ValueType::members() const noexcept {
  // Other kinds give an empty span instead of stopping, so callers may loop over the members of
  // any type; members_mut is strict.
  if (kind_ != TypeKind::Union && kind_ != TypeKind::Intersection) return {};
  return node<ListNode>().members;
}

std::vector<ValueType>& ValueType::members_mut() {
  if (kind_ != TypeKind::Union && kind_ != TypeKind::Intersection) wrong_variant("members_mut", kind_);
  // Changes made through this reference are not normalised, so a Union edited here can hold
  // duplicates or absorbed literals until it is rebuilt with union_of.
  return own_node<ListNode>().members;
}

const std::string& ValueType::text() const {
  switch (kind_) {
    case TypeKind::TypeVariable:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf: return node<TextNode>().text;
    case TypeKind::OpaqueAlias: return node<AliasNode>().name;
    case TypeKind::String:
      if (has_) return node<TextNode>().text;
      // A plain String has no text and is treated as a wrong variant; string_text returns nullptr
      // for it instead.
      [[fallthrough]];
    default: wrong_variant("text", kind_);
  }
}

const ValueType& ValueType::inner() const {
  switch (kind_) {
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive: return node<WrapNode>().inner;
    case TypeKind::OpaqueAlias: return node<AliasNode>().aliased;
    default: wrong_variant("inner", kind_);
  }
}

ValueType& ValueType::inner_mut() {
  // The kind is checked before own_node, because detach reads a reference count through word_.
  switch (kind_) {
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive: return own_node<WrapNode>().inner;
    case TypeKind::OpaqueAlias: return own_node<AliasNode>().aliased;
    default: wrong_variant("inner", kind_);
  }
}

const FunctionShape& ValueType::function_shape() const {
  if (kind_ != TypeKind::FunctionSig) wrong_variant("function_shape", kind_);
  return node<FunctionNode>().shape;
}

FunctionShape& ValueType::function_shape_mut() {
  if (kind_ != TypeKind::FunctionSig) wrong_variant("function_shape", kind_);
  return own_node<FunctionNode>().shape;
}

const TableShape& ValueType::table_shape() const {
  if (kind_ != TypeKind::TableShape) wrong_variant("table_shape", kind_);
  return node<ShapeNode>().shape;
}

TableShape& ValueType::table_shape_mut() {
  if (kind_ != TypeKind::TableShape) wrong_variant("table_shape", kind_);
  return own_node<ShapeNode>().shape;
}

// A shared node is left to its other holders: the part is copied, not moved.
ValueType ValueType::into_inner() && {
  // Calling inner() first also checks the kind, so a wrong variant stops before anything is moved.
  const ValueType& in = inner();
  // For a sole holder, the detach inside inner_mut returns at once and the part is moved without
  // copying the node.
  ValueType out = sole_holder() ? std::move(inner_mut()) : in;
  // Runs after `out` is built, since `in` points into the node. The temporary takes over the node
  // and releases it, and this value becomes Any.
  ValueType().swap(*this);
  return out;
}

std::vector<ValueType> ValueType::into_members() && {
  if (kind_ != TypeKind::Union && kind_ != TypeKind::Intersection) wrong_variant("into_members", kind_);
  // Copying the list for a shared node takes one more reference per member that has a node; the
  // members' own nodes are not cloned.
  std::vector<ValueType> out = sole_holder() ? std::move(members_mut()) : node<ListNode>().members;
  ValueType().swap(*this);
  return out;
}

// ---- equality

bool ValueType::eq(const ValueType& o) const {
  if (kind_ != o.kind_) return false;
  // Copies of one value are equal without walking them, which saves a full comparison of deep
  // types.
  if (shares_node(o)) return true;
  switch (kind_) {
    case TypeKind::Any:
    case TypeKind::Nil:
    case TypeKind::Number:
    case TypeKind::Userdata:
    case TypeKind::Thread: return true;
    // A plain boolean never equals a literal, and two plain ones are equal whatever their flags
    // hold.
    case TypeKind::Boolean: return has_ == o.has_ && (!has_ || flag_ == o.flag_);
    case TypeKind::Function:
    case TypeKind::Table: return has_ == o.has_ && (!has_ || word_ == o.word_);
    case TypeKind::String: return has_ == o.has_ && (!has_ || node<TextNode>().text == o.node<TextNode>().text);
    case TypeKind::TypeVariable:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf: return node<TextNode>().text == o.node<TextNode>().text;
    default: break;
  }
  // Only kinds that nest other types get this far, so the leaf comparisons above avoid the cost of
  // the stack check.
  return platform::grow_stack([&]() -> bool {
    switch (kind_) {
      case TypeKind::Union:
      case TypeKind::Intersection: {
        const auto& a = node<ListNode>().members;
        const auto& b = o.node<ListNode>().members;
        if (a.size() != b.size()) return false;
        // Members are compared by position: Union [Number, Nil] is not equal to Union [Nil,
        // Number].
        for (std::size_t i = 0; i < a.size(); ++i) {
          if (!a[i].eq(b[i])) return false;
        }
        return true;
      }
      case TypeKind::OpaqueAlias:
        return node<AliasNode>().name == o.node<AliasNode>().name &&
               node<AliasNode>().aliased.eq(o.node<AliasNode>().aliased);
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: return node<WrapNode>().inner.eq(o.node<WrapNode>().inner);
      case TypeKind::FunctionSig: return node<FunctionNode>().shape.eq(o.node<FunctionNode>().shape);
      case TypeKind::TableShape: return node<ShapeNode>().shape.eq(o.node<ShapeNode>().shape);
      default: return false;
    }
  });
}

bool FunctionShape::eq(const FunctionShape& o) const {
  if (is_vararg != o.is_vararg || params.size() != o.params.size() || returns.size() != o.returns.size()) {
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const auto& a = params[i];
    const auto& b = o.params[i];
    // Parameter names count, so two signatures that differ only in a name are unequal. The cheap
    // tests come before the recursive one.
    if (a.optional != b.optional || a.name != b.name || !a.ty.eq(b.ty)) return false;
  }
  for (std::size_t i = 0; i < returns.size(); ++i) {
    if (!returns[i].eq(o.returns[i])) return false;
  }
  return true;
}

bool TableShape::eq(const TableShape& o) const {
  if (fields.size() != o.fields.size()) return false;
  // Fields are compared by position, so shapes with the same fields in another order are unequal;
  // lists sorted by name avoid that.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name != o.fields[i].name || !fields[i].type.eq(o.fields[i].type)) return false;
  }
  // Optional comparison: two absent types are equal, an absent and a present one are not, and two
  // present ones go through ValueType::eq.
  return value_type == o.value_type && key_type == o.key_type;
}

// ---- hashing: covers exactly what eq compares

std::size_t ValueType::hash() const {
  // Starting from the kind keeps payload-free types apart: Nil and Number get different hashes
  // though neither has more to mix in.
  std::uint64_t h = mix(0, static_cast<std::uint64_t>(kind_));
  switch (kind_) {
    // Three states, three inputs: plain gives 0, false gives 1, true gives 2.
    case TypeKind::Boolean: return mix(h, has_ ? (flag_ ? 2 : 1) : 0);
    case TypeKind::Function:
    // The extra 1 marks that an index is present, so table index 0 takes a different path from the
    // plain table.
    case TypeKind::Table: return has_ ? mix(mix(h, 1), word_) : h;
    case TypeKind::String: return has_ ? mix(mix(h, 1), hash_text(node<TextNode>().text)) : h;
    case TypeKind::TypeVariable:
    case TypeKind::NumberLiteral:
    case TypeKind::KeyOf: return mix(h, hash_text(node<TextNode>().text));
    default: break;
  }
  // Any, Nil, Number, Userdata and Thread end here with the kind alone.
  if (!owns_node()) return h;
  return platform::grow_stack([&]() -> std::size_t {
    std::uint64_t r = h;
    switch (kind_) {
      case TypeKind::Union:
      case TypeKind::Intersection:
        for (const auto& m : node<ListNode>().members) r = mix(r, m.hash());
        break;
      case TypeKind::OpaqueAlias:
        r = mix(mix(r, hash_text(node<AliasNode>().name)), node<AliasNode>().aliased.hash());
        break;
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: r = mix(r, node<WrapNode>().inner.hash()); break;
      case TypeKind::FunctionSig: {
        const auto& f = node<FunctionNode>().shape;
        r = mix(r, f.is_vararg);
        for (const auto& p : f.params) r = mix(mix(mix(r, hash_text(p.name)), p.ty.hash()), p.optional);
        // A fixed value between the two lists marks where parameters end, so a type moved from one
        // list to the other changes the sequence that is mixed.
        r = mix(r, 0xfeed);
        for (const auto& t : f.returns) r = mix(r, t.hash());
        break;
      }
      case TypeKind::TableShape: {
        const auto& s = node<ShapeNode>().shape;
        // field_defs and closed must stay out, as eq ignores them: MemberSet calls eq only when
        // hashes match, so equal shapes with different hashes would both be kept.
        for (const auto& f : s.fields) r = mix(mix(r, hash_text(f.name)), f.type.hash());
        // Absent mixes 0 and present mixes the hash plus 1, so a type whose hash is 0 still
        // differs from no type. Both steps always run, which keeps a lone value type apart from a
        // lone key type.
        r = mix(r, s.value_type ? s.value_type->hash() + 1 : 0);
        r = mix(r, s.key_type ? s.key_type->hash() + 1 : 0);
        break;
      }
      default: break;
    }
    return r;
  });
}

bool ValueType::is_literal() const {
  switch (kind_) {
    case TypeKind::Boolean:
    case TypeKind::String: return has_;
    case TypeKind::NumberLiteral: return true;
    case TypeKind::Union:
      // True only when every member is a literal, so `"a" | 1` passes and `"a" | nil` does not. An
      // empty union has no member to fail and gives true.
      for (const auto& m : node<ListNode>().members) {
        // Union members are never unions after union_of, but the stored form may nest.
        if (!platform::grow_stack([&] { return m.is_literal(); })) return false;
      }
      return true;
    // Wrappers are not opened: a Secret or CaseInsensitive around a string literal is not a
    // literal here.
    default: return false;
  }
}

}  // namespace orvane::core
