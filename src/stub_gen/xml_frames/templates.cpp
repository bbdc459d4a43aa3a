// The template classes; not filled in yet, so no template is found.
#include "stub_gen/xml_frames/templates.hpp"

namespace orvane::stub_gen {

FrameXmlTemplates generate_framexml_templates(const std::vector<std::pair<std::string, std::filesystem::path>>&,
                                              const NameSet&) {
  return {};
}

}  // namespace orvane::stub_gen
