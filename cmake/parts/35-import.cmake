# Importing a person's own pictures: the tests make JPEG fixtures with libjpeg, and the benchmark
# compares the import's decode and threshold with OpenCV's.
if(TARGET colorbook_tests)
  target_link_libraries(colorbook_tests PRIVATE cb_import JPEG::JPEG)
endif()
if(COLORBOOK_BENCH)
  find_package(benchmark REQUIRED)
  find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs)
  add_executable(import_bench bench/import/import_bench.cpp)
  target_compile_options(import_bench PRIVATE ${CB_WARNINGS})
  target_include_directories(import_bench PRIVATE ${OpenCV_INCLUDE_DIRS} tests)
  target_link_libraries(import_bench PRIVATE cb_import cb_app JPEG::JPEG ZLIB::ZLIB benchmark::benchmark opencv_core opencv_imgproc opencv_imgcodecs)
  set_target_properties(import_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# libFuzzer target for the import's whole way from bytes to a sketch (clang only): the import's
# and the region map's sources again, instrumented; the engine below them linked as it is.
if(COLORBOOK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CB_IMPORT_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  # The picture's way (not the job and the files, which need the store).
  file(GLOB CB_IMPORT_FUZZ_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/import/*.cpp ${CMAKE_SOURCE_DIR}/src/regionmap/*.cpp)
  list(FILTER CB_IMPORT_FUZZ_SRC EXCLUDE REGEX "/(ImportJob|ImportedSketches)\\.cpp$")
  add_executable(import_fuzz fuzz/import/import_fuzz.cpp ${CB_IMPORT_FUZZ_SRC} src/base/AppState.cpp)
  target_include_directories(import_fuzz PRIVATE src)
  target_compile_definitions(import_fuzz PRIVATE CB_HAVE_JPEG CB_HAVE_ZLIB)
  target_compile_options(import_fuzz PRIVATE ${CB_WARNINGS} ${CB_IMPORT_FUZZ_FLAGS})
  target_link_options(import_fuzz PRIVATE ${CB_IMPORT_FUZZ_FLAGS})
  target_link_libraries(import_fuzz PRIVATE cb_core JPEG::JPEG ZLIB::ZLIB)
  set_target_properties(import_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(CB_IMPORT_CORPUS ${CMAKE_BINARY_DIR}/fuzz/import-corpus)
  file(MAKE_DIRECTORY ${CB_IMPORT_CORPUS})
  add_test(NAME import.fuzz.picture
    COMMAND import_fuzz -max_total_time=20 -rss_limit_mb=2048 -timeout=20 -max_len=65536 -print_final_stats=1
            ${CB_IMPORT_CORPUS} ${CMAKE_SOURCE_DIR}/fuzz/import/seeds)
  set_tests_properties(import.fuzz.picture PROPERTIES TIMEOUT 300 LABELS fuzz)
endif()
