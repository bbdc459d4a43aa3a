// Class pages and the index page.
#include "doc/markdown_pages.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "doc/markdown_escape.hpp"
#include "doc/markdown_method_section.hpp"
#include "doc/page_file.hpp"
#include "platform/log.hpp"
#include "platform/utf8.hpp"

namespace orvane::doc {

namespace {

// Turns the class list into Markdown files in two passes: the first gathers the names that can be
// file names, the second renders and writes a page for each of them, and the index is written
// last. The text builders only return strings; the disk is touched through write_page_file alone.
// The gathered name list is shared by pages and index to choose between a link and plain text, and
// it must be sorted because is_linked searches it by halves.
constexpr std::string_view kDocLogTarget = "orvane_ls::doc";
constexpr std::size_t kPageNameLimit = 252;  // 255 bytes with ".md"
constexpr std::size_t kLoggedNameLimit = 256;

bool is_linked(const std::vector<std::string>& linked, std::string_view name) {
  return std::binary_search(linked.begin(), linked.end(), name);
}

// The name as a log line shows it: cut on a character boundary, control bytes as \xNN.
std::string logged_class_name(std::string_view name) {
  std::size_t cut = 0;
  while (cut < name.size()) {
    // The floor of one byte keeps the loop moving when the sequence length comes back as 0.
    const std::size_t length = std::max<std::size_t>(1, platform::utf8_sequence_length(name, cut));
    // A character that would cross the limit is dropped whole: after 255 ASCII bytes a two-byte
    // character would reach 257, so the cut stays at 255. The limit counts bytes of the name,
    // before control bytes grow to four characters each.
    if (cut + length > kLoggedNameLimit) break;
    cut += length;
  }
  std::string shown;
  for (const char c : name.substr(0, cut)) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative and
    // be written as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += fmt::format("\\x{:02x}", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

void write_fields_section(std::string& page, const std::vector<const DocMember*>& fields) {
  if (fields.empty()) return;
  page += "## Fields\n\n| Name | Type | Description |\n|------|------|-------------|\n";
  for (const DocMember* field : fields) {
    page += "| ";
    page += field->deprecated ? "~~" + field->name + "~~" : field->name;
    page += " | `" + escape_code_cell(field->type_text ? *field->type_text : "any") + "` | ";
    if (field->description) page += escape_cell_text(*field->description);
    page += " |\n";
  }
  page += "\n";
}

// The index cell is the first line of the first header's see text, or empty without one, since a
// line feed would end the table row. "Base frame\r\nMore" gives "Base frame"; the carriage return
// is removed only when a line feed followed it.
std::string index_summary(const DocClass& doc_class) {
  if (doc_class.headers.empty() || !doc_class.headers.front().see_text) return {};
  std::string_view see = *doc_class.headers.front().see_text;
  if (const std::size_t line_end = see.find('\n'); line_end != std::string_view::npos) {
    see = see.substr(0, line_end);
    if (!see.empty() && see.back() == '\r') see.remove_suffix(1);
  }
  return escape_cell_text(see);
}

}  // namespace

bool is_page_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kPageNameLimit) return false;
  // The explicit length 3 keeps the NUL in the searched set; built from the bare literal, the view
  // would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string class_page_text(const DocClass& doc_class, const std::vector<std::string>& linked) {
  std::string page;
  // Only the first header supplies parents; those of further headers are not shown.
  if (!doc_class.headers.empty() && !doc_class.headers.front().parents.empty()) {
    page += "Inherits: ";
    bool first = true;
    for (const std::string& parent : doc_class.headers.front().parents) {
      if (!first) page += ", ";
      first = false;
      page += is_linked(linked, parent) ? "[" + parent + "](" + parent + ".md)" : parent;
    }
    page += "\n\n";
  }
  // These hold pointers into doc_class.members, which stays unchanged during the call. Sorting
  // members into three lists keeps their original order within each section.
  std::vector<const DocMember*> fields;
  std::vector<const DocMember*> methods;
  std::vector<const DocMember*> functions;
  for (const DocMember& member : doc_class.members) {
    // Only the exact text "private" hides a member; any other visibility is documented.
    if (member.visibility == "private") continue;
    switch (member.kind) {
      case DocMemberKind::FieldKind: fields.push_back(&member); break;
      case DocMemberKind::MethodKind: methods.push_back(&member); break;
      default: functions.push_back(&member); break;
    }
  }
  write_fields_section(page, fields);
  if (!methods.empty()) {
    page += "## Methods\n\n";
    for (const DocMember* method : methods) write_method_section(page, doc_class.name, ":", *method);
  }
  if (!functions.empty()) {
    page += "## Functions\n\n";
    for (const DocMember* function : functions) write_method_section(page, doc_class.name, ".", *function);
  }
  return page;
}

std::string index_page_text(const std::vector<DocClass>& classes, const std::vector<std::string>& linked) {
  std::string page = "# API Reference\n\n";
  if (classes.empty()) return page + "No classes found.\n";
  page += "| Class | Description |\n|-------|-------------|\n";
  for (const DocClass& doc_class : classes) {
    page += "| ";
    page += is_linked(linked, doc_class.name) ? "[" + doc_class.name + "](" + doc_class.name + ".md)" : doc_class.name;
    page += " | " + index_summary(doc_class) + " |\n";
  }
  return page;
}

platform::Result<void> write_markdown_docs(const std::vector<DocClass>& classes, const std::filesystem::path& out_dir) {
  // Only classes that get a page are linked to.
  std::vector<std::string> linked;
  // The list has to be complete before the first page is rendered, because a class may name a
  // parent that comes later in the list.
  for (const DocClass& doc_class : classes) {
    if (is_page_name(doc_class.name)) linked.push_back(doc_class.name);
  }
  std::sort(linked.begin(), linked.end());
  for (const DocClass& doc_class : classes) {
    if (!is_page_name(doc_class.name)) {
      platform::log_warn(kDocLogTarget, "skipped the page of class {}: its name is not a file name",
                         logged_class_name(doc_class.name));
      continue;
    }
    auto written = write_page_file(out_dir, doc_class.name + ".md", class_page_text(doc_class, linked));
    // Returning here also leaves the index unwritten, so an index from this run exists only after
    // each page write succeeded.
    if (!written.ok()) return written;
  }
  return write_page_file(out_dir, "index.md", index_page_text(classes, linked));
}

}  // namespace orvane::doc
