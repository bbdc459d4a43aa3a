# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Lua 5.1 in its C++ build only: a Lua error unwinds host frames as an exception, so their
# destructors run. The C build exports the same symbols; no binary may link both.
pkg_check_modules(LUA51CXX REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(TBB REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost REQUIRED COMPONENTS context)
find_package(mimalloc REQUIRED)

if(ORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ORVANE_BUILD_BENCH AND NOT ORVANE_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
