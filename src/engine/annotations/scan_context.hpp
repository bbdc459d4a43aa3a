// The read-only views of the global declaration scan's working state that its value and name
// routines take, and the questions the scan context answers about root names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/function_locals.hpp"
#include "engine/annotations/keyed_fields.hpp"
#include "engine/annotations/scan_names.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

class CallLocalKinds;

// What the scan knows about the file's locals, built once per file after the alias pass.
struct ScanContext {
  const NameMap<std::string>& local_classes;
  const NameMap<std::string>& local_type_names;
  const NameMap<syntax::TextSize>& declared_locals;  // each with its first declaration
  const NameSet& locals_without_value;
  const NameSet& cached_global_names;
  const NameMap<PathAliasEntry>& local_path_aliases;
  const NameSet& constructed_class_locals;
  std::optional<std::string_view> addon_ns_var;

  // Any file-level local.
  bool is_file_local(std::string_view name) const {
    return has_name(declared_locals, name) || has_name(locals_without_value, name);
  }
  // An ordinary file-level local: not the namespace table, not holding a class or a declared
  // type, not a cache of the global of the same name.
  bool is_plain_local(std::string_view name) const;
  // A path rooted at this name may be recorded as a global path.
  bool is_known_name(std::span<const std::string> path) const {
    return !path.empty() && is_known_root(path.front());
  }
  // The same test on the path's first segment alone.
  bool is_known_root(std::string_view root) const {
    return !has_name(constructed_class_locals, root) && !is_plain_local(root);
  }
  // The call goes through a plain local (and no alias of it).
  bool call_on_plain_local(const syntax::SyntaxNode& call) const;
  // The same test on the root name of the callee's path, for a caller that read the path.
  bool root_on_plain_local(std::string_view root) const;
};

// The global name a root name is recorded under: the namespace table's root, a class-holding
// local's class, a typed local's type name, else the name itself.
std::string canonical_addon_ns_path(const ScanContext& context, std::string_view name);

// The context of the value-kind routines: the scan context and what is known of locals
// initialised by calls (their call's kind, their callee's first segment).
struct ValueKindContext {
  ScanContext context;
  const CallLocalKinds& call_value_kinds;
  const NameMap<std::string>& call_root_names;
};

// The maps the lookups and the member walk read.
struct ScanMaps {
  ValueKindContext value_kind_context;
  const NameMap<AnnotationType>& local_type_annotations;
  const NameMap<AnnotationType>& call_result_types;
  const NameMap<AnnotationType>& local_literal_types;
  const NameSet& function_locals;
  const NameSet& table_locals;
  const NameMap<KeyedFields>& table_field_assignments;
  const NameMap<syntax::SyntaxNode>& local_table_constructors;
  // The value kind of each table local asked about, once the maps above are complete (else
  // none): every record valued from one table local then holds the local's one entry list.
  NameMap<FieldValueKind>* table_local_kinds = nullptr;
};

// The context of call value kinds inside function bodies: the scan context and the locals of
// function bodies.
struct CallValueContext {
  ScanContext context;
  const FunctionLocals& local_bindings;
};

}  // namespace orvane::engine::annotations
