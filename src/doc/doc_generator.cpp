// Collecting and writing the documentation.
#include "doc/doc_generator.hpp"

#include "doc/doc_model.hpp"
#include "doc/markdown_pages.hpp"

namespace orvane::doc {

// The complete model is built in memory before the first page is written, so the writer needs
// neither the store nor the project root. An empty selection still reaches the writer, as an empty
// list.
platform::Result<void> generate_docs(const engine::analysis::model::PreResolvedGlobals& store,
                                     const std::filesystem::path& project_root, const std::filesystem::path& out_dir,
                                     const std::optional<std::vector<std::string>>& class_filter) {
  const std::vector<DocClass> classes = collect_doc_classes(store, project_root, class_filter);
  return write_markdown_docs(classes, out_dir);
}

}  // namespace orvane::doc
