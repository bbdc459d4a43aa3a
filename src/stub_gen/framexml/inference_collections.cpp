// The two inference drivers: every Lua file below the checkout's "Interface" folder
// analysed on the worker pool, the per-file results folded in file-list order.
#include "stub_gen/framexml/inference_collections.hpp"

#include <system_error>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

#include "stub_gen/framexml/return_inference.hpp"
#include "stub_gen/framexml/runtime_fields.hpp"
#include "stub_gen/lua_files.hpp"

namespace orvane::stub_gen {

namespace {

// Both drivers take their file list from here, so an index means the same file in the list and in
// the per-file results.
std::vector<std::filesystem::path> inference_interface_lua_files(const std::filesystem::path& retail_checkout) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path interface = retail_checkout / "Interface";
  std::error_code error;
  // The error_code form makes a missing or unreadable folder count as "not a directory" instead of
  // throwing. The list then stays empty and the callers return empty results.
  if (std::filesystem::is_directory(interface, error)) collect_lua_files(interface, files);
  return files;
}

}  // namespace

InferredSignatures collect_framexml_global_functions(const std::filesystem::path& retail_checkout,
                                                     engine::analysis::model::StoreRef store,
                                                     const NameSet& global_functions, const NameSet& utility_names) {
  InferredSignatures signatures;
  // With both name sets empty no file could yield a row, so the folder is not even walked.
  if (!store || (global_functions.empty() && utility_names.empty())) return signatures;
  const std::vector<std::filesystem::path> files = inference_interface_lua_files(retail_checkout);
  if (files.empty()) return signatures;
  // Sized before the parallel loop: task i writes slot i and nothing else, so the tasks need no
  // lock and the vector does not reallocate under them.
  std::vector<SignatureRows> per_file(files.size());
  {
    // The name sets are held by reference to the caller's arguments. That holds because
    // parallel_for returns after its last task, and the context ends with this block, before the
    // fold.
    const ReturnInferenceContext context{.store = std::move(store),
                                         .global_functions = global_functions,
                                         .utility_tables = utility_names};
    tbb::parallel_for(std::size_t{0}, files.size(),
                      [&](std::size_t i) { per_file[i] = infer_file_return_signatures(context, files[i]); });
  }
  // A later file's definition of a name replaces an earlier one.
  for (SignatureRows& rows : per_file)
    for (auto& [name, signature] : rows) signatures.insert_or_assign(std::move(name), std::move(signature));
  return signatures;
}

ClassFieldSets collect_framexml_runtime_fields(const std::filesystem::path& retail_checkout,
                                               engine::analysis::model::StoreRef store) {
  ClassFieldSets fields;
  if (!store) return fields;
  const std::vector<std::filesystem::path> files = inference_interface_lua_files(retail_checkout);
  if (files.empty()) return fields;
  std::vector<ClassFieldSets> per_file(files.size());
  {
    const RuntimeFieldContext context = build_runtime_field_context(std::move(store));
    tbb::parallel_for(std::size_t{0}, files.size(),
                      [&](std::size_t i) { per_file[i] = discover_file_runtime_fields(context, files[i]); });
  }
  // A union, unlike the signature fold: if one file gives a class {a, b} and another {b, c}, the
  // class ends with {a, b, c}, whatever the file order.
  for (ClassFieldSets& file_fields : per_file)
    for (auto& [class_name, names] : file_fields) fields[class_name].merge(names);
  return fields;
}

}  // namespace orvane::stub_gen
