// Class fields discovered through assignments to `self` and other instance variables of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The call assigned to a field.
struct SelfFieldCall {
  // The callee's path, its first segment replaced by the class when it is the binding's variable
  // (or `self` of a method); for `F("x"):m()` the pair ("x", "m").
  std::vector<std::string> callee_path;
  std::optional<std::string> string_argument;  // the first argument's unquoted string literal
  friend bool operator==(const SelfFieldCall&, const SelfFieldCall&) = default;
};

// One discovered (class, field) pair. At creation at most one of `call`, `declared_type` and
// `value_type` is present, and `call_sites` holds one offset exactly when `call` is.
struct SelfFieldRecord {
  std::string class_name;
  std::string field_name;
  std::vector<syntax::TextSize> call_sites;  // first-seen order, no repeats
  std::optional<SelfFieldCall> call;
  std::optional<AnnotationType> declared_type;
  std::optional<AnnotationType> value_type;
  syntax::TextRange name_range;
  bool has_type = false;     // a declared type, or a value type other than `any`, was seen
  bool conflicting = false;  // two assignments within one binding disagreed

  // Takes the other's call sites it lacks and its `has_type`; `conflicting` is left alone.
  void absorb(const SelfFieldRecord& other);
  friend bool operator==(const SelfFieldRecord&, const SelfFieldRecord&) = default;
};

// A field the typed or bare scan reports.
struct DiscoveredSelfField {
  std::string class_name;
  std::string field_name;
  AnnotationType field_type;
  syntax::TextRange name_range;
  std::uint8_t inferred = 0;  // 0 typed, 1 bare
  Visibility visibility = VISIBILITY_PUBLIC;
  friend bool operator==(const DiscoveredSelfField&, const DiscoveredSelfField&) = default;
};

// (class name, field name) pairs, looked up without building strings.
struct ClassFieldHash {
  using is_transparent = void;
  std::size_t operator()(std::pair<std::string_view, std::string_view> p) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(p.first);
    return h ^ (std::hash<std::string_view>{}(p.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
  std::size_t operator()(const std::pair<std::string, std::string>& p) const noexcept {
    return (*this)(std::pair<std::string_view, std::string_view>(p.first, p.second));
  }
};
struct ClassFieldEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return std::string_view(a.first) == std::string_view(b.first) &&
           std::string_view(a.second) == std::string_view(b.second);
  }
};
using ClassFieldSet = std::unordered_set<std::pair<std::string, std::string>, ClassFieldHash, ClassFieldEqual>;

// One record per (class, field) in order of first discovery; empty when `node` is not a Block.
std::vector<SelfFieldRecord> collect_self_field_records(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                        const ClassNameSet& known_classes);

// Fields whose assignment carries a declared type.
std::vector<DiscoveredSelfField> scan_workspace_typed_self_fields(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                                  const ClassNameSet& known_classes,
                                                                  bool implicit_protected);

// Fields assigned the result of a nameable call, as scanned globals of their class.
std::vector<ExternalGlobal> scan_workspace_funcall_self_fields(
    const syntax::SyntaxTree& tree, std::uint32_t node, const ClassNameSet& known_classes, bool implicit_protected,
    const ClassFieldSet& excluded_fields, const SharedPath& source_path,
    std::uint8_t source_marker);

// The remaining fields, typed from their values (or `any` when assignments disagree).
std::vector<DiscoveredSelfField> scan_workspace_bare_self_fields(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                                 const ClassNameSet& known_classes,
                                                                 bool implicit_protected,
                                                                 const ClassFieldSet& excluded_fields);

}  // namespace orvane::engine::annotations
