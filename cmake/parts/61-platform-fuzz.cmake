# libFuzzer target for the engine's parsers of outside bytes (PNG decoder, script parser, our own
# inflater against libdeflate and zlib, the JPEG Exif orientation reader).
# Only with -DCOLORBOOK_FUZZ=ON and clang; built with ASan and UBSan.
#   build-fuzz/fuzz/platform_png_fuzz -max_total_time=300 -max_len=65536 <corpus dir>
# Seeds: fuzz/platform/seeds/ (a few small PNG files and scripts).
if(COLORBOOK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CB_PLATFORM_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -g)
  # The engine sources again, instrumented for coverage (the static library is not).
  add_executable(platform_png_fuzz fuzz/platform/png_fuzz.cpp
    src/codecs/Png.cpp src/codecs/RunDeflate.cpp src/testing/ScriptPlayer.cpp src/render/Texture.cpp
    src/codecs/Inflate.cpp src/codecs/ExifOrientation.cpp src/base/AppState.cpp)
  target_include_directories(platform_png_fuzz PRIVATE src)
  target_compile_options(platform_png_fuzz PRIVATE ${CB_WARNINGS} ${CB_PLATFORM_FUZZ_FLAGS})
  target_link_options(platform_png_fuzz PRIVATE ${CB_PLATFORM_FUZZ_FLAGS})
  # ScriptPlayer's running half needs the rest of the engine; link it uninstrumented.
  find_package(ZLIB REQUIRED)
  target_link_libraries(platform_png_fuzz PRIVATE cb_platform PkgConfig::DEFLATE ZLIB::ZLIB)
  set_target_properties(platform_png_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endif()

# A short bounded run in CI, over a fresh copy of the seeds (the fuzzer adds to its corpus).
if(COLORBOOK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  enable_testing()
  add_test(NAME platform.fuzz.png
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
      sh -c "rm -rf corpus-png && mkdir -p corpus-png && cp ${CMAKE_SOURCE_DIR}/fuzz/platform/seeds/* corpus-png/ && \
             $<TARGET_FILE:platform_png_fuzz> -max_total_time=20 -max_len=65536 -rss_limit_mb=4096 corpus-png"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
