// Writing annotation types back as compact annotation text.
#include "engine/annotations/type_writer.hpp"

#include <string>

#include "engine/annotations/deep_call.hpp"

namespace orvane::engine::annotations {

namespace {

const AnnotationType& unwrap_backticks(const AnnotationType* t) {
  while (const auto* b = t->as<ty::Backtick>()) t = &*b->inner;
  return *t;
}

void write_type_text(const AnnotationType& type, std::string& out);

template <class List>
void write_joined(const List& items, std::string_view sep, std::string& out) {
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += sep;
    first = false;
    write_type_text(item, out);
  }
}

void write_step(const AnnotationType& type, std::string& out) {
  const AnnotationType& t = unwrap_backticks(&type);
  t.visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ty::Simple>) {
          out += v.text;
        } else if constexpr (std::is_same_v<V, ty::Union>) {
          if (is_optional_pair(v.members)) {
            const AnnotationType& m = v.members[0].is_simple("nil") ? v.members[1] : v.members[0];
            if (unwrap_backticks(&m).kind() == AnnotationKind::Fun) {
              out += '(';
              write_type_text(m, out);
              out += ")?";
            } else {
              write_type_text(m, out);
              out += '?';
            }
          } else {
            write_joined(v.members, " | ", out);
          }
        } else if constexpr (std::is_same_v<V, ty::Array>) {
          const AnnotationType& inner = unwrap_backticks(&*v.inner);
          bool wrap = inner.kind() == AnnotationKind::Fun || inner.kind() == AnnotationKind::Intersection;
          if (const auto* u = inner.as<ty::Union>()) wrap = !is_optional_pair(u->members);
          if (wrap) out += '(';
          write_type_text(inner, out);
          out += wrap ? ")[]" : "[]";
        } else if constexpr (std::is_same_v<V, ty::Parameterized>) {
          out += v.name;
          out += '<';
          write_joined(v.args, ", ", out);
          out += '>';
        } else if constexpr (std::is_same_v<V, ty::Fun>) {
          out += "fun(";
          bool first = true;
          bool has_dots = false;
          for (const ParamInfo& p : v.params) {
            if (!first) out += ", ";
            first = false;
            if (p.name == "...") has_dots = true;
            out += p.name;
            if (p.optional) out += '?';
            out += ": ";
            write_type_text(p.typ, out);
          }
          if (v.is_vararg && !has_dots) {
            if (!first) out += ", ";
            out += "...";
          }
          out += ')';
          if (!v.returns.empty()) {
            out += ": ";
            write_joined(v.returns, ", ", out);
          }
        } else if constexpr (std::is_same_v<V, ty::NonNil>) {
          write_type_text(*v.inner, out);
          out += '!';
        } else if constexpr (std::is_same_v<V, ty::Intersection>) {
          if (v.members.size() == 1 && unwrap_backticks(&v.members[0]).kind() == AnnotationKind::VarArgs) {
            out += "& ";
            write_type_text(v.members[0], out);
          } else {
            write_joined(v.members, " & ", out);
          }
        } else if constexpr (std::is_same_v<V, ty::TableLiteral>) {
          out += '{';
          bool first = true;
          for (const TableEntry& e : v.entries) {
            if (!first) out += ", ";
            first = false;
            out += e.key;
            out += ": ";
            write_type_text(e.typ, out);
          }
          out += '}';
        } else if constexpr (std::is_same_v<V, ty::VarArgs>) {
          out += "...";
          write_type_text(*v.inner, out);
        } else if constexpr (std::is_same_v<V, ty::IndexedAccess>) {
          out += v.name;
          out += '[';
          write_type_text(*v.key, out);
          out += ']';
        } else if constexpr (std::is_same_v<V, ty::KeyOf>) {
          out += "keyof ";
          out += v.name;
        } else if constexpr (std::is_same_v<V, ty::Tuple>) {
          out += '(';
          bool first = true;
          for (const TuplePosition& p : v.positions) {
            if (!first) out += ", ";
            first = false;
            write_type_text(p.typ, out);
            if (p.name) {
              out += ' ';
              out += *p.name;
            }
          }
          out += ')';
          if (v.description) {
            out += ' ';
            out += *v.description;
          }
        } else if constexpr (std::is_same_v<V, ty::Backtick>) {
          write_type_text(*v.inner, out);
        }
      });
}

void write_type_text(const AnnotationType& type, std::string& out) {
  detail::deep_call([&] { write_step(type, out); });
}

}  // namespace

bool is_optional_pair(std::span<const AnnotationType> members) {
  if (members.size() != 2) return false;
  return members[0].is_simple("nil") != members[1].is_simple("nil");
}

std::string AnnotationType::to_text() const {
  std::string out;
  write_type_text(*this, out);
  return out;
}

}  // namespace orvane::engine::annotations
