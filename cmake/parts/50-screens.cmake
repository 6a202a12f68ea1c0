# Screens and the app flow: the screens' sources are in cb_app (src/screens/, src/scene/) and
# their tests in colorbook_tests (tests/screens/, tests/flow/). Here: the benchmarks.
if(COLORBOOK_BENCH)
  find_package(benchmark REQUIRED)
  function(cb_screens_bench name)
    add_executable(${name} bench/screens/${name}.cpp)
    target_compile_options(${name} PRIVATE ${CB_WARNINGS})
    target_compile_definitions(${name} PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
    target_include_directories(${name} PRIVATE tests)
    target_link_libraries(${name} PRIVATE cb_app ${ARGN})
    add_dependencies(${name} assets)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endfunction()
  cb_screens_bench(screens_bench benchmark::benchmark)
  # Frame costs on the software renderer, per screen, size and zoom.
  cb_screens_bench(frame_bench cb_sdl benchmark::benchmark)
  # A scripted session frame by frame, per kind of frame, beside SDL's full-window blend.
  cb_screens_bench(session_bench cb_sdl PkgConfig::SDL2)
  # A 200-step replay frame by frame, and its animated PNG.
  cb_screens_bench(replay_bench)
endif()
