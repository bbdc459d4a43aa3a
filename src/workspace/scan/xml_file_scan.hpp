// What the workspace scans read of one UI XML file: the frame scan's record, under the workspace's names.
#pragma once

#include "engine/xml_scan/frames/scan_xml_file.hpp"

namespace orvane::workspace {

using engine::xml_scan::scan_xml_file;
using engine::xml_scan::XmlScanResult;

}  // namespace orvane::workspace
