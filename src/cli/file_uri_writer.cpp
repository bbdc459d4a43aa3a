// The installed file URI writer.
#include "cli/file_uri_writer.hpp"

#include <atomic>

namespace orvane::cli {

namespace {
std::atomic<FileUriWriter> g_file_uri_writer{nullptr};
}  // namespace

void install_file_uri_writer(FileUriWriter writer) { g_file_uri_writer.store(writer, std::memory_order_release); }

FileUriWriter installed_file_uri_writer() { return g_file_uri_writer.load(std::memory_order_acquire); }

}  // namespace orvane::cli
