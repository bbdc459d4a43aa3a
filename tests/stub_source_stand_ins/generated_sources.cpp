// The seeded generators of the stand-in UI source, one call per kind of bulk.
#include "stub_source_stand_ins/generated_sources.hpp"

#include "stub_source_stand_ins/api_doc_bulk.hpp"
#include "stub_source_stand_ins/template_bulk.hpp"
#include "stub_source_stand_ins/tooltip_handler_bulk.hpp"

namespace orvane::stand_ins {

void add_generated_ui_source(const std::filesystem::path& tree, std::string_view branch) {
  // Each kind of bulk adds its call here, writing only below `tree`.
  if (branch == "live") {
    add_api_doc_bulk(tree);
    add_tooltip_handler_bulk(tree);
  }
  add_template_bulk(tree, branch);
}

}  // namespace orvane::stand_ins
