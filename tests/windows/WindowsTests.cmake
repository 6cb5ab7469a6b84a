# The tests of a Windows build, run under Wine on the build machine (or on
# Windows itself). GoogleTest is built from its sources for the target.
set(CLIPWRIGHT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${CLIPWRIGHT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Paths baked into the tests are seen from Windows: under Wine the drive Z:
# is the build machine's root. The encoder is the Windows ffmpeg.exe.
set(CLIPWRIGHT_WINDOWS_ROOT "Z:" CACHE STRING "What the build machine's / is called from the Windows side")
set(CLIPWRIGHT_WIN_FFMPEG "" CACHE FILEPATH "ffmpeg.exe for the tests (build machine path)")
set(WIN_TEST_DEFINES
  FAKE_ENCODER_PATH="${CLIPWRIGHT_WINDOWS_ROOT}$<TARGET_FILE:fake_encoder>"
  FFMPEG_PATH="$<$<BOOL:${CLIPWRIGHT_WIN_FFMPEG}>:${CLIPWRIGHT_WINDOWS_ROOT}${CLIPWRIGHT_WIN_FFMPEG}>"
  FFPROBE_PATH=""
  CLIPWRIGHT_SOURCE_DIR="${CLIPWRIGHT_WINDOWS_ROOT}${PROJECT_SOURCE_DIR}")

# The core's tests that hold on Windows too. Those left out test POSIX
# behaviour through POSIX calls of their own (fork, signals, /proc, file
# modes, symbolic links, /dev/null, "/" roots); the Windows side of the same
# behaviour is tested in windows/.
set(WIN_CORE_TESTS)
foreach(name ArgumentBuilderTest CmdLinePreviewTest DialogFilterTest EnablingRulesTest EncoderSettingsTest
             ErrorLogTest FileInfoTextTest LineAssemblerTest OutputMonitorTest TL_StringsTest)
  list(APPEND WIN_CORE_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/core/${name}.cpp)
endforeach()
file(GLOB WIN_ONLY_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp)

add_executable(core_tests ${WIN_CORE_TESTS} ${WIN_ONLY_TESTS})
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(core_tests PRIVATE clipwright_core GTest::gtest GTest::gtest_main clipwright_warnings)
target_compile_definitions(core_tests PRIVATE ${WIN_TEST_DEFINES})
add_dependencies(core_tests fake_encoder)
# One process for the whole program: Wine takes a while to start each one.
add_test(NAME core_tests COMMAND core_tests)
set_tests_properties(core_tests PROPERTIES LABELS windows TIMEOUT 900)
