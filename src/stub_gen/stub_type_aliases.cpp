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

const char* data_class_of(std::string_view name) {
  if (name == "colorRGB") return "ColorRGBData";
  if (name == "colorRGBA") return "ColorRGBAData";
  if (name == "ItemLocation") return "ItemLocationData";
  return nullptr;
}

void rewrite(AnnotationType& type);

void rewrite_all(std::vector<AnnotationType>& types) {
  for (AnnotationType& type : types) rewrite(type);
}

void rewrite_params(std::span<ParamInfo> params) {
  for (ParamInfo& param : params) rewrite(param.typ);
}

void rewrite(AnnotationType& type) {
  if (const ty::Simple* simple = type.as<ty::Simple>()) {
    if (const char* data_class = data_class_of(simple->text)) {
      AnnotationType before = std::move(type);
      type = AnnotationType::union_of({AnnotationType::simple(data_class), std::move(before)});
    }
    return;
  }
  platform::grow_stack([&] {
    if (auto* u = type.as<ty::Union>()) rewrite_all(u->members);
    if (auto* i = type.as<ty::Intersection>()) rewrite_all(i->members);
    if (auto* p = type.as<ty::Parameterized>()) rewrite_all(p->args);
    if (auto* a = type.as<ty::Array>()) rewrite(*a->inner);
    if (auto* b = type.as<ty::Backtick>()) rewrite(*b->inner);
    if (auto* n = type.as<ty::NonNil>()) rewrite(*n->inner);
    if (auto* v = type.as<ty::VarArgs>()) rewrite(*v->inner);
    if (auto* f = type.as<ty::Fun>()) rewrite_params(f->params);
    if (auto* t = type.as<ty::TableLiteral>()) {
      for (auto& entry : t->entries) rewrite(entry.typ);
    }
    if (auto* t = type.as<ty::Tuple>()) {
      for (auto& position : t->positions) rewrite(position.typ);
    }
    if (auto* x = type.as<ty::IndexedAccess>()) rewrite(*x->key);
  });
}

void rewrite_overloads(std::vector<OverloadSig>& overloads) {
  for (OverloadSig& overload : overloads) rewrite_params(overload.params);
}

}  // namespace

void stub_type_aliases(std::span<engine::annotations::ExternalGlobal> globals,
                       std::span<engine::annotations::ClassDeclaration> classes) {
  for (engine::annotations::ExternalGlobal& global : globals) {
    rewrite_params(global.params);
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
