# Helpers that keep the per-folder build rules in one place.

# pomtik_library(NAME FOLDER [PUBLIC deps...] [PRIVATE deps...])
# A static library from every .cpp in FOLDER (an interface library while the
# folder has none). Headers are included as "platform/core/Object.h" etc.
function(pomtik_library name folder)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE folder_abs)
  file(GLOB sources CONFIGURE_DEPENDS ${folder_abs}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    set(deps ${ARGN})
    list(REMOVE_ITEM deps PUBLIC PRIVATE)
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
endfunction()

# pomtik_tests(NAME FOLDER deps...)
# One GoogleTest executable from every .cpp in tests/FOLDER, registered with CTest.
function(pomtik_tests name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    POMTIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" POMTIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()

# Copies assets/ and the generated packaged resources next to the binary.
function(pomtik_install_assets target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets
    COMMENT "Copying packaged resources")
endfunction()
