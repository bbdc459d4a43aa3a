// The FunctionCall kinds of the file's call-initialised locals, each read from its call on first lookup.
#pragma once

#include <memory_resource>
#include <optional>
#include <string_view>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/scan_context.hpp"
#include "engine/annotations/scan_names.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A local's kind is read with the scan context given at `read_with`, whose maps are complete by
// then and never change after, so a kind read late is the kind read at once; most are never
// asked for. Not for sharing between threads: a lookup fills the entry it finds.
class CallLocalKinds {
 public:
  explicit CallLocalKinds(std::pmr::memory_resource* arena) : entries_(arena) {}

  void read_with(const ScanContext& context) { context_.emplace(context); }
  // `name` holds the value of `call`; a later call for the same name replaces.
  void assign(std::string_view name, const syntax::SyntaxNode& call);
  // The kind of the call that `name` holds, or none for another name.
  const FieldValueKind* find(std::string_view name) const;
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    syntax::SyntaxNode call;
    mutable std::optional<FieldValueKind> kind;
  };
  NameMap<Entry> entries_;
  std::optional<ScanContext> context_;
};

}  // namespace orvane::engine::annotations
