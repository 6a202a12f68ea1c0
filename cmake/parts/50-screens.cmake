# Screens and the app flow: the screens' sources are in cb_app (src/screens/, src/scene/) and
# their tests in colorbook_tests (tests/screens/, tests/flow/). Here: the benchmark.
if(COLORBOOK_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(screens_bench bench/screens/screens_bench.cpp)
  target_compile_options(screens_bench PRIVATE ${CB_WARNINGS})
  target_compile_definitions(screens_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(screens_bench PRIVATE cb_app benchmark::benchmark)
  add_dependencies(screens_bench assets)
  set_target_properties(screens_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Frame costs on the software renderer, per screen, size and zoom.
  add_executable(frame_bench bench/screens/frame_bench.cpp)
  target_compile_options(frame_bench PRIVATE ${CB_WARNINGS})
  target_compile_definitions(frame_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(frame_bench PRIVATE cb_app cb_sdl benchmark::benchmark)
  add_dependencies(frame_bench assets)
  set_target_properties(frame_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
