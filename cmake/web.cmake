# The browser build (emscripten; `make web` configures it in build-web/): the engine and the app's
# subsystems as on the desktop, the web backend (src/platform/web, the only code that includes
# emscripten's headers) in place of SDL, linked into colorbook.js + colorbook.wasm, and the assets
# a native build generated packed into colorbook.data, which the page preloads, and
# colorbook-late.data, which it fetches after the first frame. Nothing here is
# fetched from the network.
if(NOT COLORBOOK_ASSETS_FROM)
  message(FATAL_ERROR "the browser build packs the assets of a native build: pass "
                      "-DCOLORBOOK_ASSETS_FROM=<native build>/assets (make web does)")
endif()

# The toolchain's JavaScript optimiser runs on the system's node and needs the acorn parser
# Debian installs for node (node-acorn); the link finds it whoever runs the build.
find_path(CB_NODE_ACORN acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_CMAKE_FIND_ROOT_PATH)
if(CB_NODE_ACORN)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${CB_NODE_ACORN})
endif()

# nlohmann-json is header-only: reach the system's copy through a folder of its own, since the
# system include folder itself would shadow the browser's C library.
find_path(CB_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT CB_NLOHMANN_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/include/nlohmann)
  file(CREATE_LINK ${CB_NLOHMANN_ROOT}/nlohmann ${CMAKE_BINARY_DIR}/include/nlohmann SYMBOLIC)
endif()
add_library(cb_web_json INTERFACE)
target_include_directories(cb_web_json INTERFACE ${CMAKE_BINARY_DIR}/include)

# Coroutines come from <experimental/coroutine> in this toolchain's library (base/Compat.h),
# which it warns about; exceptions are off unless asked for, and the store and resources throw.
add_compile_options(-fexceptions)
# WebAssembly SIMD (every current phone and tablet browser has it) for the heavy loops: the region
# segmenter's row scan and the PNG checksum (their SSE2 paths, through the toolchain's SSE2 header)
# and the PNG codec's row filters (vectorised by the compiler). Without it the segmentation of a
# sketch takes about 5.5 times the native time and a brushed colouring's encode about 2.1 times;
# with it about 1.5 times each (bench/web/run.sh). The software drawing's blends and copies
# (SoftCanvas.cpp, written for the vectoriser: the 2D canvas's frames) too. Only these files: with
# the flags on for the whole build, clang 14's wasm output draws the title with holes in chromium.
set(CB_WEB_SIMD_SOURCES src/paper/RegionSegmenter.cpp src/codecs/Inflate.cpp src/codecs/Png.cpp
    src/codecs/RunDeflate.cpp src/render/SoftCanvas.cpp)
list(TRANSFORM CB_WEB_SIMD_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
set_source_files_properties(${CB_WEB_SIMD_SOURCES} PROPERTIES COMPILE_OPTIONS "-msimd128;-msse2")
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wno-deprecated-experimental-coroutine CB_HAS_NO_EXP_CORO)
if(CB_HAS_NO_EXP_CORO)
  add_compile_options(-Wno-deprecated-experimental-coroutine)
endif()

set(CB_PLATFORM_DEPS cb_web_json)

# The bundle: the native build's assets with the fonts cut to the characters of the app's texts
# (tools/web/pack_assets.py, on Debian's python with its fontTools).
find_program(CB_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT CB_SYSTEM_PYTHON)
  find_program(CB_SYSTEM_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()
set(CB_WEB_ASSETS ${CMAKE_BINARY_DIR}/assets-web)
file(GLOB_RECURSE CB_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
set(CB_ASSET_INPUTS ${CMAKE_SOURCE_DIR}/tools/web/pack_assets.py ${CB_TEXT_SOURCES})
if(EXISTS ${CB_ASSET_DIR}/../assets.stamp)
  list(APPEND CB_ASSET_INPUTS ${CB_ASSET_DIR}/../assets.stamp)
endif()
# The pictures no screen needs before the first title frame go into colorbook-late.data, which
# the page fetches after that frame.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/assets-web.stamp
  BYPRODUCTS ${CMAKE_BINARY_DIR}/colorbook-late.data
  COMMAND ${CB_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/pack_assets.py ${CB_ASSET_DIR} ${CB_WEB_ASSETS}
          ${CMAKE_BINARY_DIR}/colorbook-late.data ${CMAKE_SOURCE_DIR}/src
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/assets-web.stamp
  DEPENDS ${CB_ASSET_INPUTS}
  COMMENT "Packing the assets for the browser")
add_custom_target(web_assets DEPENDS ${CMAKE_BINARY_DIR}/assets-web.stamp)

# Called once the subsystems are defined: the web backend, the page and the module.
macro(cb_web_app)
  cb_publish(web platform/web)
  cb_layer(web SOURCES_FROM platform/web LINKS cb_platform)

  set(CB_WEB_SHELL ${CMAKE_SOURCE_DIR}/src/platform/web/shell)
  add_executable(colorbook src/main_web.cpp)
  set_target_properties(colorbook PROPERTIES SUFFIX ".js")
  target_compile_options(colorbook PRIVATE ${CB_WARNINGS})
  target_link_libraries(colorbook PRIVATE cb_app cb_web)
  target_link_options(colorbook PRIVATE
    -fexceptions
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sFORCE_FILESYSTEM=1
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,lengthBytesUTF8"
    "SHELL:--preload-file ${CB_WEB_ASSETS}@/assets"
    # The home-screen icons are the page's, not the app's.
    "SHELL:--exclude-file ${CB_WEB_ASSETS}/web")
  # The bundle is made at the link: link again when the packed assets changed.
  add_dependencies(colorbook web_assets)
  set_property(TARGET colorbook APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/assets-web.stamp)

  # The page: index.html and its script beside the module.
  configure_file(${CB_WEB_SHELL}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
  configure_file(${CB_WEB_SHELL}/colorbook-page.js ${CMAKE_BINARY_DIR}/colorbook-page.js COPYONLY)

  # Installable and offline: the manifest, its icons and the service worker that keeps the build
  # (written after every build, named after the files' content).
  configure_file(${CB_WEB_SHELL}/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
  add_custom_target(web_offline ALL
    COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${CMAKE_BINARY_DIR} -DSHELL_DIR=${CB_WEB_SHELL}
            -DASSET_DIR=${CB_ASSET_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/web-offline.cmake
    DEPENDS ${CB_WEB_SHELL}/sw.js.in
    COMMENT "Service worker for the build")
  add_dependencies(web_offline colorbook)
endmacro()
