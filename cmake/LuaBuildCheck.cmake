# One Lua build in every binary: a CTest entry reads the dynamic section of orvane_ls and of every
# test and benchmark executable and fails when one needs the C build of Lua 5.1. Both builds
# export the same symbols under the same version, so linking both is no link error; only this
# check and the build graph keep them apart.
function(orvane_add_lua_build_check)
  set(binaries "")
  get_property(added DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(dir IN LISTS added)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        list(APPEND binaries "$<TARGET_FILE:${t}>")
      endif()
    endforeach()
  endforeach()
  if(CMAKE_READELF)
    set(readelf ${CMAKE_READELF})
  else()
    find_program(readelf readelf REQUIRED)
  endif()
  list(JOIN binaries "|" binaries_text)
  add_test(NAME lua_build COMMAND ${CMAKE_COMMAND} -DREADELF=${readelf} "-DBINARIES=${binaries_text}"
    -P ${PROJECT_SOURCE_DIR}/cmake/CheckLuaBuild.cmake)
endfunction()
