// Process entry of the orvane_ls executable.
#include "cli/entry.hpp"

int main(int argc, char** argv) { return orvane::cli::main_entry(argc, argv); }
