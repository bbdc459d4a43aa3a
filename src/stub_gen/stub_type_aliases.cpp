// The data-class aliases of the stub files' type names.
#include "stub_gen/stub_type_aliases.hpp"

#include <string_view>
#include <utility>

#include "platform/grow_stack.hpp"

namespace orvane::stub_gen {

namespace {

namespace ty = engine::annotations::ty;
using engine::annotations::AnnotationType;
using engine::annotations::OverloadSig;
using engine::annotations::ParamInfo;

// Widens certain type names in scanned stub declarations, so that a type written with the old name
// also admits its data class. stub_type_aliases visits the parameters and overloads of globals and
// the members and overloads of classes, and the rewrite helpers bind the fixed table below. The
// work is done in place by widen_aliased_type_names, which calls itself through the widen helpers
// for nested types.
const TypeAliasMap& data_class_aliases() {
  static const TypeAliasMap aliases{
      {"colorRGB", "ColorRGBData"}, {"colorRGBA", "ColorRGBAData"}, {"ItemLocation", "ItemLocationData"}};
  return aliases;
}

void widen_all(std::vector<AnnotationType>& types, const TypeAliasMap& aliases) {
  for (AnnotationType& type : types) widen_aliased_type_names(type, aliases);
}

void widen_params(std::span<ParamInfo> params, const TypeAliasMap& aliases) {
  for (ParamInfo& param : params) widen_aliased_type_names(param.typ, aliases);
}

void rewrite(AnnotationType& type) { widen_aliased_type_names(type, data_class_aliases()); }

void rewrite_params(std::span<ParamInfo> params) { widen_params(params, data_class_aliases()); }

// Only the parameters of an overload are widened.
void rewrite_overloads(std::vector<OverloadSig>& overloads) {
  for (OverloadSig& overload : overloads) rewrite_params(overload.params);
}

}  // namespace

void widen_aliased_type_names(AnnotationType& type, const TypeAliasMap& aliases) {
  if (const ty::Simple* simple = type.as<ty::Simple>()) {
    auto found = aliases.find(simple->text);
    if (found != aliases.end()) {
      // "ItemLocation" becomes the union of "ItemLocationData" and "ItemLocation". The old type is
      // moved aside first because the assignment overwrites it; `simple` points into it and must
      // not be read after this.
      AnnotationType before = std::move(type);
      type = AnnotationType::union_of({AnnotationType::simple(found->second), std::move(before)});
    }
    // The new union is not walked: it still holds the old name, which would be widened again
    // without end. For the same reason a type should pass through here only once.
    return;
  }
  // Recursion goes as deep as the annotation nests, so the compound kinds run inside grow_stack;
  // plain names have returned before it.
  platform::grow_stack([&] {
    if (auto* u = type.as<ty::Union>()) widen_all(u->members, aliases);
    if (auto* i = type.as<ty::Intersection>()) widen_all(i->members, aliases);
    if (auto* p = type.as<ty::Parameterized>()) widen_all(p->args, aliases);
    if (auto* a = type.as<ty::Array>()) widen_aliased_type_names(*a->inner, aliases);
    if (auto* b = type.as<ty::Backtick>()) widen_aliased_type_names(*b->inner, aliases);
    if (auto* n = type.as<ty::NonNil>()) widen_aliased_type_names(*n->inner, aliases);
    if (auto* v = type.as<ty::VarArgs>()) widen_aliased_type_names(*v->inner, aliases);
    // A function type has only its parameters widened here.
    if (auto* f = type.as<ty::Fun>()) widen_params(f->params, aliases);
    if (auto* t = type.as<ty::TableLiteral>()) {
      for (auto& entry : t->entries) widen_aliased_type_names(entry.typ, aliases);
    }
    if (auto* t = type.as<ty::Tuple>()) {
      for (auto& position : t->positions) widen_aliased_type_names(position.typ, aliases);
    }
    // Only the key is widened.
    if (auto* x = type.as<ty::IndexedAccess>()) widen_aliased_type_names(*x->key, aliases);
  });
}

void stub_type_aliases(std::span<engine::annotations::ExternalGlobal> globals,
                       std::span<engine::annotations::ClassDeclaration> classes) {
  for (engine::annotations::ExternalGlobal& global : globals) {
    rewrite_params(global.params);
    // Tested through the read accessor first, so a global without overloads is never opened for
    // editing.
    if (!global.rare().overloads.empty()) rewrite_overloads(global.edit_rare().overloads.edit());
  }
  for (engine::annotations::ClassDeclaration& declaration : classes) {
    for (engine::annotations::FieldDoc& field : declaration.members) {
      // Rewritten aside and put back, so a shared plain type stays shared.
      engine::annotations::AnnotationType type = field.typ;
      rewrite(type);
      field.typ = std::move(type);
    }
    rewrite_overloads(declaration.overloads);
  }
}

}  // namespace orvane::stub_gen
