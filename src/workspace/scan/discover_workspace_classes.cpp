// Cross-file class discovery: the declaration pass, then the class-pattern and built-name
// pass, the self-field pass and the callback pass, each over the pool and merged in file order.
#include "workspace/scan/discover_workspace_classes.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/annotations/defclass_index.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "platform/log.hpp"
#include "syntax/parser.hpp"
#include "workspace/scan/class_discovery_gates.hpp"
#include "workspace/scan/class_record_merges.hpp"
#include "workspace/scan/declaration_scan.hpp"
#include "workspace/scan/self_field_pairs.hpp"
#include "workspace/unreadable_files.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::workspace {

namespace fs = std::filesystem;
namespace ann = engine::annotations;

namespace {

// Builds the workspace-wide lists of classes, aliases, events, globals and callbacks in passes
// that feed one another. The first pass parses the files and keeps their trees; later passes check
// the text on disk again and reuse a tree while its text is unchanged. In each pass the workers
// only compute results per file, and the calling thread then merges them in file order, so the
// shared lists need no lock. The passes must run in the order the entry function gives them,
// because class discovery reads the declared globals, the self-field pass reads the discovered
// classes, and the callback pass reads the globals added before it.
constexpr std::string_view kScanTarget = "orvane_lsp::lsp::main_loop::scan";

// The defaults are the values a file gets when there is no configuration.
struct FileFlags {
  bool correlated_overloads = false;
  bool implicit_protected_prefix = true;
};

// The values are given in member order, so reordering `FileFlags` would swap two booleans without
// a compile error. With a null `config` the result is {false, true}, which the declaration pass
// hands on negated as `true, false`.
FileFlags flags_for(const engine::config::ConfigSet* config, const fs::path& path) {
  if (!config) return {};
  return {config->correlated_return_overloads_for(path), config->implicit_protected_prefix_for(path)};
}

std::optional<std::string> addon_name_for(const engine::config::ConfigSet* config, const fs::path& path) {
  return config ? config->addon_name_for(path) : std::nullopt;
}

// A file the declaration pass scanned, with the tree it parsed and, once a pass asks, the
// tree's calls in pre-order and its flattened statements: the class scans and the callback
// scan share them. Only the worker a pass gives the file fills the lists.
struct ScannedFile {
  fs::path path;
  syntax::SyntaxTree tree;
  // Mutable because the passes see the files as const. There is no lock: filling is sound only
  // while one worker at a time holds the file and a pass ends before the next begins.
  mutable std::optional<std::vector<std::uint32_t>> calls;
  mutable std::optional<std::vector<syntax::Statement>> statements;
};

// A file's shared lists as a scan asks for them: the kept lists when the scan reads the kept
// tree (found on first ask), the calls of none and statements of its own for a tree parsed again.
class KeptLists {
 public:
  // Both arguments are kept as references, so the object must not outlive the file or the tree;
  // `rescan_files` builds it as a temporary for a single scan call.
  KeptLists(const ScannedFile& file, const syntax::SyntaxTree& tree) : file_(file), tree_(tree) {}
  const std::vector<std::uint32_t>* calls() const {
    // The kept tree is recognised by its address, not its content. A caller that passed a copy of
    // `file.tree` would be treated as having a fresh parse and would share nothing.
    if (&tree_ != &file_.tree) return nullptr;
    if (!file_.calls) file_.calls = ann::calls_in_preorder(tree_.root(), false);
    return &*file_.calls;
  }
  const std::vector<syntax::Statement>& statements() const {
    // Both branches are mutable lists of the same type, so `list` is a reference to the chosen one
    // and the fill below lands there. Statements of a fresh tree must not go into
    // `file_.statements`, where a later pass would read them as belonging to the kept tree. The
    // fresh list ends with this object, so a scan result must not point into it.
    std::optional<std::vector<syntax::Statement>>& list = &tree_ == &file_.tree ? file_.statements : fresh_statements_;
    if (!list) {
      list.emplace();
      ann::flatten_block_statements(*list, tree_.root());
    }
    return *list;
  }

 private:
  const ScannedFile& file_;
  const syntax::SyntaxTree& tree_;
  mutable std::optional<std::vector<syntax::Statement>> fresh_statements_;
};

// What the declaration pass gives for one file: its scan and tree, or why it could not be read.
struct Declared {
  WorkspaceFileScan scan;
  syntax::SyntaxTree tree;
};
using DeclarationOutcome = std::variant<Declared, UnreadableFile>;

// A later pass reads the file again, so one gone or changed since is seen as it is now, and
// parses only a changed text: the kept tree serves while the text is the same.
const syntax::SyntaxTree* current_tree(const ScannedFile& file, std::optional<syntax::SyntaxTree>& fresh) {
  // Null means that the file has no part in this pass: it is gone, could not be read, or now
  // begins with a shebang.
  auto read = read_workspace_file_text(file.path);
  const auto* text = std::get_if<std::string>(&read);
  if (!text || workspace::starts_with_shebang(*text)) return nullptr;
  // Returning the address of the kept tree itself is what lets `KeptLists` share the lists.
  if (*text == file.tree.source()) return &file.tree;
  // `fresh` belongs to the caller because the returned pointer leads into it. `read` ends with
  // this call, so the tree must not depend on that string.
  fresh = syntax::parser::parse(*text);
  return &*fresh;
}

// One later pass: `scan(path, tree)` on every file still readable, results in file order. A
// scan that also takes `KeptLists` gets the file's shared lists.
template <class Scan>
auto rescan_files(const std::vector<ScannedFile>& files, Scan&& scan) {
  // The form is chosen from the parameters of `scan`: the class and callback lambdas take three
  // and get the lists, the self-field lambda takes two and does not.
  constexpr bool with_lists = std::is_invocable_v<Scan&, const fs::path&, const syntax::SyntaxTree&, const KeptLists&>;
  using R = typename std::conditional_t<
      with_lists, std::invoke_result<Scan&, const fs::path&, const syntax::SyntaxTree&, const KeptLists&>,
      std::invoke_result<Scan&, const fs::path&, const syntax::SyntaxTree&>>::type;
  // Files that give nullopt leave no entry, so positions in the result need not match those in
  // `files`, and the path travels with its result. With files A, B, C and B deleted since, the
  // result holds two pairs, for A and C.
  return workspace::map_files(std::span<const ScannedFile>(files),
                   [&](const ScannedFile& file) -> std::optional<std::pair<fs::path, R>> {
                     // Declared out here so that a newly parsed tree lives until the scan has
                     // returned.
                     std::optional<syntax::SyntaxTree> fresh;
                     const syntax::SyntaxTree* tree = current_tree(file, fresh);
                     if (!tree) return std::nullopt;
                     if constexpr (with_lists) {
                       return std::pair<fs::path, R>(file.path, scan(file.path, *tree, KeptLists(file, *tree)));
                     } else {
                       return std::pair<fs::path, R>(file.path, scan(file.path, *tree));
                     }
                   });
}

// The pointers lead into `items` and hold until that vector grows or goes away, so a pass takes
// its own set and is done with it before it appends.
template <class T>
std::vector<const T*> refs_of(const std::vector<T>& items) {
  std::vector<const T*> out;
  out.reserve(items.size());
  for (const T& item : items) out.push_back(&item);
  return out;
}

// Fills only a missing origin, so a record that already names its file keeps it. Unlike the
// declaration scan, this does not ask for a source line.
void give_origin(std::vector<ann::ClassDeclaration>& records, const fs::path& path) {
  for (auto& record : records) {
    if (!record.origin) record.origin = path;
  }
}

// Carries the state from pass to pass: `declaration_pass` fills `files_` and the first lists, the
// other passes extend them, and `take` ends the object's use. It borrows the configuration, stub
// index and creators, which must outlive it.
class Discovery {
 public:
  Discovery(const engine::config::ConfigSet* config, const ann::StubScanIndex& stub_index,
            const ann::GlobalCreators& global_creators)
      : config_(config), stub_index_(stub_index), global_creators_(global_creators) {}

  void declaration_pass(const std::vector<fs::path>& lua_files, const std::set<fs::path>& marked_files) {
    auto outcomes = workspace::map_files(lua_files, [&](const fs::path& path) -> std::optional<DeclarationOutcome> {
      auto read = read_workspace_file_text(path);
      // A file deleted between listing and reading leaves no trace, while one that exists but
      // fails to read becomes an outcome of its own and is reported.
      if (std::holds_alternative<FileMissing>(read)) return std::nullopt;
      if (auto* bad = std::get_if<FileUnreadable>(&read)) return UnreadableFile{path, std::move(bad->error)};
      const FileFlags flags = flags_for(config_, path);
      // The text moves to shared ownership before parsing, because the scan record keeps it. The
      // parse must come before `text` is moved into the scan call.
      auto text = std::make_shared<const std::string>(std::move(std::get<std::string>(read)));
      if (workspace::starts_with_shebang(*text)) return std::nullopt;
      syntax::SyntaxTree tree = syntax::parser::parse(*text);
      // scan_globals takes both settings negated.
      auto scan = scan_parsed_lua_file_declarations(path, std::move(text), tree, !flags.correlated_overloads,
                                                    !flags.implicit_protected_prefix, global_creators_);
      // The lookup compares paths, so `marked_files` must spell them as `lua_files` does.
      if (marked_files.contains(path)) {
        for (auto& global : scan.globals.globals) global.may_redefine = true;
      }
      return Declared{WorkspaceFileScan{path, std::move(scan)}, std::move(tree)};
    });
    // A pattern found in several files is listed once, at its first place in file order: A, B, A
    // gives A, B.
    std::unordered_set<std::string> patterns_seen;
    for (auto& outcome : outcomes) {
      if (auto* bad = std::get_if<UnreadableFile>(&outcome)) {
        out_.unreadable.push_back(std::move(*bad));
        continue;
      }
      auto& declared = std::get<Declared>(outcome);
      auto& [path, scan] = declared.scan;
      // The path is copied and the tree moved out of the outcome. Files that were missing,
      // unreadable or opened with a shebang do not get here, so no later pass visits them.
      files_.push_back(ScannedFile{path, std::move(declared.tree)});
      auto& notes = scan.annotations;
      std::move(notes.classes.begin(), notes.classes.end(), std::back_inserter(out_.classes));
      std::move(notes.aliases.begin(), notes.aliases.end(), std::back_inserter(out_.aliases));
      std::move(notes.events.begin(), notes.events.end(), std::back_inserter(out_.events));
      auto& globals = scan.globals.globals;
      std::move(globals.begin(), globals.end(), std::back_inserter(out_.globals));
      if (scan.globals.namespace_class) out_.global_scan_texts[path.string()] = *scan.globals.namespace_class;
      out_.annotation_names.insert(notes.callable_classes.begin(), notes.callable_classes.end());
      for (auto& pattern : scan.global_patterns) {
        // The set takes a copy of the pattern before the move, and the move happens only when the
        // insert was new.
        if (patterns_seen.insert(pattern).second) out_.global_patterns.push_back(std::move(pattern));
      }
    }
  }

  // Class discovery by code and the built-name scan read each file in one pass, sharing its
  // statement list and, with both on, its built-name matches; the merges keep their order.
  void class_code_passes(const ClassDiscoveryGates& gates) {
    // These point into `out_`, whose class list grows only after the scans below have finished.
    // Both indexes are built from them on the calling thread, and the workers then only read the
    // indexes.
    const auto globals = refs_of(out_.globals);
    const auto classes = refs_of(out_.classes);
    std::optional<ann::DefclassIndex> defclass;
    if (gates.class_pattern_scan_enabled) {
      defclass = ann::discover_defclass_classes(ann::DefclassInput{globals, classes, stub_index_});
    }
    std::optional<ann::BuiltNameIndex> built;
    if (gates.built_name_scan_enabled) built = ann::collect_built_names(stub_index_, globals);
    // Event tables need the calls only beside event generators, and then the callback pass reads them too.
    const bool share_calls = defclass && !defclass->event_generators.empty();
    struct Found {
      std::vector<ann::ClassDeclaration> defined;
      std::vector<ann::ClassDeclaration> built;
    };
    auto found = rescan_files(files_, [&](const fs::path& path, const syntax::SyntaxTree& tree, const KeptLists& kept) {
      const bool prefix = flags_for(config_, path).implicit_protected_prefix;
      const std::vector<syntax::Statement>& statements = kept.statements();
      std::optional<ann::BuiltNameCalls> matches;
      // Matching is done ahead only when both scans are on and can share it; otherwise the pointer
      // passed on stays null.
      if (defclass && built) matches = ann::match_built_name_calls(statements, built->name_param_by_path);
      Found f;
      if (defclass) {
        // Held in a local because the scan gets a view of this string, which must stay alive
        // through the call.
        const auto addon = addon_name_for(config_, path);
        f.defined = ann::scan_defclass(tree, 0, *defclass, prefix,
                                       addon ? std::optional<std::string_view>(*addon) : std::nullopt,
                                       share_calls ? kept.calls() : nullptr, &statements, matches ? &*matches : nullptr);
        give_origin(f.defined, path);
      }
      if (built) {
        f.built = ann::apply_built_names(tree, 0, *built, prefix, &statements, matches ? &*matches : nullptr);
        give_origin(f.built, path);
      }
      return f;
    });
    // The pattern classes of the whole workspace go in before any built-name record is merged. So
    // if file 1 builds a name that file 3 defines by pattern, the built record still finds that
    // class and joins it.
    if (defclass) {
      std::size_t count = 0;
      for (auto& [path, f] : found) {
        count += f.defined.size();
        std::move(f.defined.begin(), f.defined.end(), std::back_inserter(out_.classes));
      }
      if (count > 0) platform::log_debug(kScanTarget, "defclass scan: {} classes discovered", count);
    }
    if (built) merge_built_classes(found);
  }

  // Adds built-name records to the class list by name: a name already present takes in the record,
  // a new one is appended. It must run after the pattern classes have been appended, since the
  // name table is made from the list as it stands.
  template <class FoundFiles>
  void merge_built_classes(FoundFiles& found) {
    bool any = false;
    std::unordered_map<std::string, std::size_t> first_by_name;
    // `try_emplace` keeps the first index of a repeated name, so merges go to the earliest
    // declaration. Indexes are stored rather than pointers because the appends below can move the
    // elements.
    for (std::size_t i = 0; i < out_.classes.size(); ++i) first_by_name.try_emplace(out_.classes[i].name, i);
    std::size_t added = 0;
    for (auto& [path, f] : found) {
      for (auto& record : f.built) {
        any = true;
        if (auto it = first_by_name.find(record.name); it != first_by_name.end()) {
          merge_class_declaration(out_.classes[it->second], record);
        } else {
          // The index is noted before the append, when the size equals the position the record
          // will take: with 5 classes listed, the new one gets 5. A second built record of that
          // name then merges into it. The name is also read before the record is moved away.
          first_by_name.emplace(record.name, out_.classes.size());
          out_.classes.push_back(std::move(record));
          ++added;
        }
      }
    }
    // Logged whenever a record was found, so the count is 0 when they all merged into existing
    // classes.
    if (any) platform::log_debug(kScanTarget, "built-name scan: {} classes discovered", added);
  }

  void self_field_pass() {
    // Candidates come from the class list after discovery, so classes found by pattern or built
    // name get their fields too. With no candidates the files are not read again.
    const SelfFieldCandidates candidates = collect_self_field_candidates(out_.classes);
    if (candidates.empty()) return;
    struct Found {
      std::vector<ann::DiscoveredSelfField> fields;  // typed, then the bare ones no call covers
      std::vector<ann::ExternalGlobal> funcall;
    };
    auto found = rescan_files(files_, [&](const fs::path& path, const syntax::SyntaxTree& tree) {
      const bool prefix = flags_for(config_, path).implicit_protected_prefix;
      Found f;
      // The call-made fields come first because the bare ones are filtered against them in the
      // next step.
      f.funcall = ann::scan_workspace_funcall_self_fields(tree, 0, candidates.class_names, prefix,
                                                          candidates.declared_fields, path, 0);
      f.fields = append_unseen_entries(ann::scan_workspace_typed_self_fields(tree, 0, candidates.class_names, prefix),
                                       f.funcall,
                                       ann::scan_workspace_bare_self_fields(tree, 0, candidates.class_names, prefix,
                                                                            candidates.declared_fields));
      return f;
    });
    // A field goes to the first class of its name, as with built names. The list does not grow in
    // this pass, so the indexes hold throughout.
    std::unordered_map<std::string, std::size_t> first_by_name;
    for (std::size_t i = 0; i < out_.classes.size(); ++i) first_by_name.try_emplace(out_.classes[i].name, i);
    std::size_t typed = 0;
    std::size_t funcall = 0;
    std::size_t bare = 0;
    for (auto& [path, f] : found) {
      for (const auto& field : f.fields) {
        auto it = first_by_name.find(field.class_name);
        if (it == first_by_name.end()) continue;  // no class of that name: dropped
        // Only a merge that reports a change is counted; `inferred == 0` puts it under typed, any
        // other value under bare.
        if (merge_self_field_into_class(out_.classes[it->second], field, path)) ++(field.inferred == 0 ? typed : bare);
      }
      funcall += f.funcall.size();
      // These are records of globals, so they join the global list and not a class; the callback
      // pass then sees them.
      std::move(f.funcall.begin(), f.funcall.end(), std::back_inserter(out_.globals));
    }
    if (typed > 0) platform::log_debug(kScanTarget, "self-field scan: {} typed fields discovered", typed);
    if (funcall > 0) platform::log_debug(kScanTarget, "self-field scan: {} funcall fields discovered", funcall);
    if (bare > 0) platform::log_debug(kScanTarget, "self-field scan: {} bare fields discovered", bare);
  }

  void callback_pass() {
    // Gathered afresh, because the self-field pass may have appended globals and moved the list's
    // storage.
    const auto globals = refs_of(out_.globals);
    const ann::EventGenerators generators = ann::collect_event_generators(stub_index_, globals);
    if (generators.empty()) return;
    // For an unchanged file this picks up the calls and statements that the class scans already
    // found, and finds them now if those scans did not ask.
    auto found = rescan_files(files_, [&](const fs::path& path, const syntax::SyntaxTree& tree, const KeptLists& kept) {
      const auto addon = addon_name_for(config_, path);
      return ann::scan_callback_receivers(tree, 0, generators,
                                          addon ? std::optional<std::string_view>(*addon) : std::nullopt, kept.calls(),
                                          &kept.statements());
    });
    for (auto& [path, scan] : found) {
      std::move(scan.registrations.begin(), scan.registrations.end(), std::back_inserter(out_.callback_registrations));
      std::move(scan.event_tables.begin(), scan.event_tables.end(), std::back_inserter(out_.self_calls));
    }
  }

  // Reads the globals as they stand at the call, so it has to follow the declaration pass.
  ClassDiscoveryGates gates() const { return class_discovery_gates(stub_index_, refs_of(out_.globals)); }

  void log_totals() const {
    if (!out_.global_patterns.empty()) {
      platform::log_debug(kScanTarget, "workspace scan: {} dynamic global prefix patterns detected",
                          out_.global_patterns.size());
    }
    platform::log_debug(kScanTarget, "workspace scan: {} classes, {} aliases, {} globals, {} events",
                        out_.classes.size(), out_.aliases.size(), out_.globals.size(), out_.events.size());
  }

  // Empties the object by moving the result out, so it must be the last call.
  WorkspaceClassScan take() { return std::move(out_); }

 private:
  const engine::config::ConfigSet* config_;
  const ann::StubScanIndex& stub_index_;
  const ann::GlobalCreators& global_creators_;
  // The files the declaration pass scanned, in order: the later passes visit only these.
  std::vector<ScannedFile> files_;
  // Written only by the calling thread, between or after the parallel scans.
  WorkspaceClassScan out_;
};

}  // namespace

WorkspaceClassScan discover_workspace_classes(const std::vector<fs::path>& lua_files,
                                              const std::set<fs::path>& marked_files,
                                              const engine::config::ConfigSet* config,
                                              const ann::StubScanIndex& stub_index,
                                              const ann::GlobalCreators& global_creators,
                                              const std::function<void()>& after_declaration_pass) {
  Discovery discovery(config, stub_index, global_creators);
  discovery.declaration_pass(lua_files, marked_files);
  // Runs before the gates are worked out, even when no file was scanned.
  if (after_declaration_pass) after_declaration_pass();
  const ClassDiscoveryGates gates = discovery.gates();
  // With both gates off, this spares a read of the whole workspace.
  if (gates.any()) discovery.class_code_passes(gates);
  // Runs whatever the gates say, since declared classes alone can have self fields.
  discovery.self_field_pass();
  discovery.log_totals();
  discovery.callback_pass();
  return discovery.take();
}

}  // namespace orvane::workspace
