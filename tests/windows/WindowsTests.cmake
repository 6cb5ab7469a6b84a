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

# The core's tests, built for Windows as far as they hold there. Left out,
# each with its reason (scripts/test-windows.sh prints the "skipped:" lines);
# windows/ tests the Windows side of the same behaviour.
# skipped: AppParamsTest, BatchConverterTest, MediaProbeTest, ScriptExportTest: setenv/HOME and POSIX shell-script encoders
# skipped: AppSettingsTest, FileListTest, IniFileTest: FIFOs and symbolic links made with mkfifo and lstat
# skipped: ListFilesTest: its list lines are "/" paths, which are not absolute on Windows (WinFilesTest instead)
# skipped: ConRunTest, ProcessesTest, ShortcutsTest: fork, signals, /proc, desktop entries (WinRunnerTest, WinFilesTest instead)
# skipped: LibraryTest: the record needs SQLite, which this build has not; fork and symbolic links
# skipped: the tests in WIN_SKIPPED_CASES: they spell paths with "/" roots and joins, use file modes or symbolic links, or run shell scripts as the encoder
set(WIN_SKIPPED_CASES
  ProfilesTest.ProfileListOfTheDirectory ProfilesTest.LongNamesAreCut ProfilesTest.WhatLoadDoesForEachItem
  GetUniqueFileName.NumbersFromOneAndNeverCutsLongNumbers BatchPaths.InputPathAndTemporaryName
  IsSameFile.LinksAndDotsNameTheSameFile WriteFileAtomically.LongNamesAndALinkWhereTheTemporaryFileGoes
  EncoderDialect.ReadEncoderVersionRunsTheProgram EncoderDialect.ResolveDialectWithoutAnEncoder
  OutputPlanTest.PlanTable OutputPlanTest.OutputDirectoryAndUntickedRows
  ArgumentBuilder.ModernAssemblySeeksBeforeInputAndKeepsPathsWhole)
set(WIN_CORE_TESTS)
foreach(name ArgumentBuilderTest CmdLinePreviewTest DialogFilterTest EnablingRulesTest
             EncoderDialectTest EncoderSettingsTest ErrorLogTest FileInfoTextTest FileNamesTest
             LangDesktopTest LineAssemblerTest OutputMonitorTest OutputPlanTest
             ProfilesTest RunSummaryTextTest SourceFitTest TL_StringsTest)
  list(APPEND WIN_CORE_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/core/${name}.cpp)
endforeach()
file(GLOB WIN_ONLY_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp)

add_executable(core_tests ${WIN_CORE_TESTS} ${WIN_ONLY_TESTS})
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(core_tests PRIVATE clipwright_core GTest::gtest GTest::gtest_main clipwright_warnings)
target_compile_definitions(core_tests PRIVATE ${WIN_TEST_DEFINES})
add_dependencies(core_tests fake_encoder)
# One process for the whole program: Wine takes a while to start each one.
list(JOIN WIN_SKIPPED_CASES ":" WIN_SKIP_FILTER)
add_test(NAME core_tests COMMAND core_tests --gtest_filter=-${WIN_SKIP_FILTER})
set_tests_properties(core_tests PROPERTIES LABELS windows TIMEOUT 900)
