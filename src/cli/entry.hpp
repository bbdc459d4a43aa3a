// Process entry: logger set-up, version request, dispatch, exit status.
#pragma once

namespace orvane::cli {

int main_entry(int argc, char** argv);

}  // namespace orvane::cli
