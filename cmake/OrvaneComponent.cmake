# One static library per source folder; tests/<folder> becomes one test binary.
#
#   orvane_component(<name> <folder> [DEPS <component>...] [LIBS <target>...]
#                    [EXCLUDE <subfolder>...])
#
# Sources are globbed (CONFIGURE_DEPENDS), so adding a file needs no CMake
# edit. EXCLUDE names subfolders that are components of their own.
set(ORVANE_COMPONENTS "" CACHE INTERNAL "")

function(orvane_component name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;EXCLUDE" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  set(target orvane_${name})
  set(dep_targets "")
  foreach(d IN LISTS ARG_DEPS)
    list(APPEND dep_targets orvane_${d})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${dep_targets} ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${dep_targets} ${ARG_LIBS})
  endif()
  # Excluded subfolders joined by "," so that each component stays one list entry.
  list(JOIN ARG_EXCLUDE "," excluded)
  set(ORVANE_COMPONENTS ${ORVANE_COMPONENTS} "${name}|${folder}|${excluded}" CACHE INTERNAL "")
endfunction()

# Test binary for one component: every .cpp under tests/<folder> (minus
# excluded subfolders) linked against the component and GoogleTest.
function(orvane_component_tests name folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/fuzz/")
  if(NOT srcs)
    return()
  endif()
  set(target orvane_${name}_tests)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE orvane_${name} orvane_test_support ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVANE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
