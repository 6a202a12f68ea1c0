# Sketch paper: the segmentation, tool and memory benchmark. OpenCV is its peer and is
# needed by nothing else. Benchmarks are built, never run, by the test suite.
if(COLORBOOK_BENCH)
  find_package(benchmark REQUIRED)
  find_package(OpenCV REQUIRED COMPONENTS core imgproc)
  add_executable(paper_bench bench/paper/paper_bench.cpp bench/paper/PaperBenchScene.cpp)
  target_compile_options(paper_bench PRIVATE ${CB_WARNINGS})
  target_include_directories(paper_bench PRIVATE ${OpenCV_INCLUDE_DIRS} tests)
  target_compile_definitions(paper_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(paper_bench PRIVATE cb_app JPEG::JPEG benchmark::benchmark opencv_core opencv_imgproc)
  set_target_properties(paper_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(paper_bench assets)

  # The undo history: recording, undo and redo with the upload, the finder's count, memory.
  add_executable(history_bench bench/paper/history_bench.cpp bench/paper/PaperBenchScene.cpp)
  target_compile_options(history_bench PRIVATE ${CB_WARNINGS})
  target_compile_definitions(history_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(history_bench PRIVATE cb_app benchmark::benchmark)
  set_target_properties(history_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(history_bench assets)
endif()

# Saving as the paper is used: frame times with autosave on and off, the time to durable files,
# bytes written a minute. A plain program (it paces frames in wall time, as a window does).
if(COLORBOOK_BENCH)
  add_executable(autosave_bench bench/paper/autosave_bench.cpp)
  target_compile_options(autosave_bench PRIVATE ${CB_WARNINGS})
  target_compile_definitions(autosave_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(autosave_bench PRIVATE cb_app)
  set_target_properties(autosave_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(autosave_bench assets)
endif()
