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

# Test code is built for building quickly rather than for running fast: the
# code under test keeps the build's own flags, and line tables still give
# failures and sanitizer reports their places. It roughly halves the time a
# clean build spends on the tests.
function(pomtik_test_code target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Og -g1)
  endif()
endfunction()

# pomtik_tests(NAME FOLDER deps... [COST N])
# One GoogleTest executable from every .cpp in tests/FOLDER, registered with CTest.
# COST ranks the executable's tests for `ctest -j`, which starts the costliest
# first (0, the rest, start last): tests that take tens of seconds each start
# early, so none is still running alone at the end while the other cores idle.
function(pomtik_tests name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "COST" "")
  if(NOT DEFINED arg_COST)
    set(arg_COST 0)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Their main resets the process-wide services between tests.
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/main/TestMain.cpp)
  pomtik_test_code(${name})
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} test_support GTest::gtest
                        GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    POMTIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" POMTIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # COST comes first: the discovered tests' properties are written out as one
  # flat list, where the environment's two entries would take it as a value.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES COST ${arg_COST} ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()

# Puts the packaged resources next to the binary: assets/ as it stands, the
# fonts from Debian's font packages, the sounds made from tones and the
# puzzle pieces.
set(POMTIK_FONT_FILES
    /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf
    /usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf
    /usr/share/fonts/truetype/andika/Andika-Regular.ttf
    /usr/share/fonts/truetype/andika/Andika-Bold.ttf)

function(pomtik_install_assets target)
  set(out ${CMAKE_BINARY_DIR}/assets)
  # Every sound, made from tones by one script, and the puzzle pieces cut from
  # the puzzle pictures.
  set(sounds)
  foreach(sound music.ogg click.wav error.wav puzzle_music.ogg bee_music.ogg puzzle_pick.wav
                puzzle_snap.wav puzzle_fail.wav victory.ogg bee_up.wav bee_down.wav bee_laugh_1.wav
                bee_laugh_2.wav bee_laugh_3.wav lullaby.ogg)
    list(APPEND sounds ${out}/Audio/${sound})
  endforeach()
  add_custom_command(OUTPUT ${sounds}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/make_sounds.sh ${out}/Audio
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_sounds.sh
    COMMENT "Making the sounds")
  add_custom_target(sounds DEPENDS ${sounds})
  file(GLOB puzzle_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/puzzle_[0-9].svg)
  set(puzzle_pieces)
  foreach(picture ${puzzle_pictures})
    get_filename_component(picture_name ${picture} NAME_WE)
    foreach(piece 1 2 3 4 5 6)
      list(APPEND puzzle_pieces ${out}/art/${picture_name}_piece_${piece}.svg)
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${puzzle_pieces}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/make_puzzle_pieces.sh ${CMAKE_SOURCE_DIR}/assets/art ${out}/art
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_puzzle_pieces.sh ${puzzle_pictures}
    COMMENT "Cutting the puzzle pieces")
  add_custom_target(puzzle_pieces DEPENDS ${puzzle_pieces})
  add_custom_target(packaged_resources ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${POMTIK_FONT_FILES} ${out}/fonts
    COMMENT "Copying packaged resources")
  add_dependencies(packaged_resources sounds puzzle_pieces)
  add_dependencies(${target} packaged_resources)
endfunction()
