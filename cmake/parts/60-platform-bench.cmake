# Engine benchmarks (Google Benchmark), each beside its peer in the same run. Not run by ctest:
#   build/bench/platform_png_bench      PNG encode and decode of colourings the app makes: ours,
#                                       ISA-L (levels 1, 2; when found), libdeflate and zlib (levels
#                                       1, 6) over our row filters, libpng (levels 6 and 1)
#   build/bench/platform_upload_bench   texture uploads through the SDL offscreen renderer
#   build/bench/platform_inflate_bench  our own inflater beside libdeflate's
if(COLORBOOK_BENCH)
  find_package(benchmark REQUIRED)
  pkg_check_modules(CB_LIBPNG REQUIRED IMPORTED_TARGET libpng)

  find_package(ZLIB REQUIRED)
  # ISA-L is a peer of the PNG benchmark only: without it the benchmark leaves its rows out.
  pkg_check_modules(CB_ISAL IMPORTED_TARGET libisal)

  add_executable(platform_png_bench bench/platform/png_bench.cpp bench/paper/PaperBenchScene.cpp)
  target_compile_options(platform_png_bench PRIVATE ${CB_WARNINGS})
  target_include_directories(platform_png_bench PRIVATE bench/platform bench/paper tests)
  target_compile_definitions(platform_png_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(platform_png_bench PRIVATE cb_app PkgConfig::CB_LIBPNG PkgConfig::DEFLATE ZLIB::ZLIB
    benchmark::benchmark)
  if(CB_ISAL_FOUND)
    target_compile_definitions(platform_png_bench PRIVATE CB_HAVE_ISAL)
    target_link_libraries(platform_png_bench PRIVATE PkgConfig::CB_ISAL)
  endif()
  add_dependencies(platform_png_bench assets)

  add_executable(platform_upload_bench bench/platform/upload_bench.cpp)
  target_compile_options(platform_upload_bench PRIVATE ${CB_WARNINGS})
  target_include_directories(platform_upload_bench PRIVATE bench/platform)
  target_link_libraries(platform_upload_bench PRIVATE cb_sdl benchmark::benchmark)

  add_executable(platform_inflate_bench bench/platform/inflate_bench.cpp)
  target_compile_options(platform_inflate_bench PRIVATE ${CB_WARNINGS})
  target_include_directories(platform_inflate_bench PRIVATE bench/platform)
  target_compile_definitions(platform_inflate_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(platform_inflate_bench PRIVATE cb_platform PkgConfig::DEFLATE benchmark::benchmark)
  add_dependencies(platform_inflate_bench assets)

  set_target_properties(platform_png_bench platform_upload_bench platform_inflate_bench PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
