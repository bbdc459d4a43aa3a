// The Markdown pages of the documented classes: one page per class, named after it, and the
// index page "index.md" that links them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "doc/doc_model.hpp"
#include "platform/result.hpp"

namespace orvane::doc {

// Writes each class's page in list order, then the index, into `out_dir` (which exists). The
// first failed write ends the run with its error; the pages written before it stay. A class
// whose name is no single file name gets no page (a warning says so) and is named without a link.
platform::Result<void> write_markdown_docs(const std::vector<DocClass>& classes, const std::filesystem::path& out_dir);

// The page text of one class; `linked` tells which names have pages of their own.
std::string class_page_text(const DocClass& doc_class, const std::vector<std::string>& linked);

// The index text; `linked` as above.
std::string index_page_text(const std::vector<DocClass>& classes, const std::vector<std::string>& linked);

// Whether `<name>.md` is one path component the file system can hold: not empty, "." or
// "..", no "/", "\" or NUL, at most 252 bytes.
bool is_page_name(std::string_view name);

}  // namespace orvane::doc
