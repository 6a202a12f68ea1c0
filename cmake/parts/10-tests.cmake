# Unit, feature and flow tests: every tests/**/*_test.cpp goes into one GoogleTest binary, whose
# entry (tests/support/TestMain.cpp) gives each test an owner of the process's state of its own.
enable_testing()
find_package(GTest REQUIRED)
file(GLOB_RECURSE CB_TEST_SRC CONFIGURE_DEPENDS tests/*_test.cpp tests/support/*.cpp)
# The real-window test has a binary of its own (it runs alone, see 12-e2e.cmake).
list(FILTER CB_TEST_SRC EXCLUDE REGEX "/tests/e2e/")
# The PNG encoder's test colours sketches as the PNG benchmark does (bench/platform/AppColourings.h).
add_executable(colorbook_tests ${CB_TEST_SRC} bench/paper/PaperBenchScene.cpp)
target_compile_options(colorbook_tests PRIVATE ${CB_WARNINGS})
target_include_directories(colorbook_tests PRIVATE tests bench/platform bench/paper)
target_compile_definitions(colorbook_tests PRIVATE
  CB_TEST_ASSET_DIR="${CB_ASSET_DIR}"
  CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}"
  CB_TEST_BINARY="$<TARGET_FILE:colorbook>"
  CB_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# libdeflate and zlib directly too: the tests build PNG files with them and check our inflater
# against both; libpng reads the files our encoder writes.
find_package(ZLIB REQUIRED)
pkg_check_modules(CB_TEST_LIBPNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(colorbook_tests PRIVATE cb_app cb_sdl PkgConfig::DEFLATE ZLIB::ZLIB PkgConfig::CB_TEST_LIBPNG
  GTest::gtest GTest::gmock)
add_dependencies(colorbook_tests assets colorbook)
include(GoogleTest)
gtest_discover_tests(colorbook_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
