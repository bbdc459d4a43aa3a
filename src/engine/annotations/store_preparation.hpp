// Whole-list steps that prepare the scanned globals of all files for the pre-resolved store.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/string_keys.hpp"

namespace orvane::engine::annotations {

// The caller's list when a step changes nothing, else a new list. A borrowed result refers to
// the step's input, which must outlive it.
class PreparedGlobals {
 public:
  static PreparedGlobals borrow(const std::vector<ExternalGlobal>& list) {
    PreparedGlobals p;
    p.borrowed_ = &list;
    return p;
  }
  static PreparedGlobals own(std::vector<ExternalGlobal> list) {
    PreparedGlobals p;
    p.owned_ = std::move(list);
    return p;
  }
  const std::vector<ExternalGlobal>& get() const { return owned_ ? *owned_ : *borrowed_; }
  bool is_copy() const { return owned_.has_value(); }

 private:
  PreparedGlobals() = default;
  const std::vector<ExternalGlobal>* borrowed_ = nullptr;
  std::optional<std::vector<ExternalGlobal>> owned_;
};

// The same over lists read in place: the caller's lists when a step changes nothing, else a
// new list, or the caller's records with the changed and added ones spliced in between.
class PreparedLists {
 public:
  static PreparedLists borrow(const GlobalLists& lists) {
    PreparedLists p;
    p.borrowed_ = &lists;
    return p;
  }
  static PreparedLists own(std::vector<ExternalGlobal> list) {
    PreparedLists p;
    p.owned_ = std::make_unique<Owned>(std::move(list));
    return p;
  }
  // Runs of the caller's records and of `records`, in `parts` order; the caller's lists must
  // outlive the result.
  struct Part {
    bool owned;  // a range of `records`, else a run of the caller's records
    std::span<const ExternalGlobal> borrowed;
    std::size_t begin = 0, end = 0;
  };
  static PreparedLists splice(std::vector<ExternalGlobal> records, std::span<const Part> parts) {
    PreparedLists p;
    p.owned_ = std::make_unique<Owned>(std::move(records), parts);
    return p;
  }
  const GlobalLists& get() const { return owned_ ? owned_->view : *borrowed_; }
  bool is_copy() const { return owned_ != nullptr; }
  // The new list of a step that changed something.
  std::vector<ExternalGlobal> take_copy() && {
    if (owned_->spliced) return owned_->view.joined();
    return std::move(owned_->list);
  }

 private:
  // The list lives behind a pointer so the view over it survives moves of the result.
  struct Owned {
    explicit Owned(std::vector<ExternalGlobal> records) : list(std::move(records)), view(list) {}
    Owned(std::vector<ExternalGlobal> records, std::span<const Part> parts) : list(std::move(records)), spliced(true) {
      const std::span<const ExternalGlobal> all(list);
      for (const Part& part : parts)
        view.append(part.owned ? all.subspan(part.begin, part.end - part.begin) : part.borrowed);
    }
    std::vector<ExternalGlobal> list;
    GlobalLists view;
    bool spliced = false;
  };
  PreparedLists() = default;
  const GlobalLists* borrowed_ = nullptr;
  std::unique_ptr<Owned> owned_;
};

// What decides whether records owned by a labelled local are templates. The stub store is seen
// only through `is_stub_class` (is the name a key of the store's class map); the two sets belong
// to the caller and must outlive the context.
struct TemplateTestContext {
  std::function<bool(std::string_view)> is_stub_class;
  const StringKeySet& workspace_classes;  // classes declared by the workspace's annotations
  const StringKeySet& class_producers;    // `class_producer_names` and what the caller adds
};

// False exactly when `constructor_name` is a class producer and either `name` is no class of the
// stub store or the workspace declares it; true otherwise.
bool template_test(const TemplateTestContext& context, std::string_view name,
                   std::optional<std::string_view> constructor_name);

// The table entries a record's value expands to, when it is a call of an enum maker with string
// arguments and declares no type other than its first argument: the i-th argument becomes key
// with `Number` "i"; a repeated key keeps its first place and takes the later number.
std::optional<std::vector<TableFieldKind>> enum_members(const NamePathSet& enum_makers, const ExternalGlobal& record);

// Turns the records that `enum_members` expands into tables: a field's value becomes the table;
// a global becomes a `Table` record followed by one field record per entry.
PreparedGlobals expand_enum_assignments(const std::vector<ExternalGlobal>& globals, const NamePathSet& enum_makers);
PreparedLists expand_enum_assignments(const GlobalLists& globals, const NamePathSet& enum_makers);

// The template step over the records of all files: records owned by a labelled local for which
// `template_test` holds leave the list and are copied under every member that received the
// local; a received member's single declared type is dropped when `template_test` holds on it.
PreparedGlobals expand_constructed_members(const std::vector<ExternalGlobal>& globals,
                                           const TemplateTestContext& context);
PreparedLists expand_constructed_members(const GlobalLists& globals, const TemplateTestContext& context);

// Names of functions and classes that give back a class chosen by their arguments: a `defclass`
// function, or one whose parameter typed by a backtick generic name has that name in its result
// (directly or through an overload); likewise a class with such an overload.
StringKeySet class_producer_names(const GlobalLists& globals,
                                  std::span<const ClassDeclaration> classes);

}  // namespace orvane::engine::annotations
