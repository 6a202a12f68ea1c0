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
  target_link_libraries(import_bench PRIVATE cb_import cb_app JPEG::JPEG benchmark::benchmark opencv_core opencv_imgproc opencv_imgcodecs)
  set_target_properties(import_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
