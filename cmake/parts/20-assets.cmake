# The asset generator and the build step that runs it. Every picture, sound and font file the
# app loads is produced here from assets-src/ into ${CB_ASSET_DIR}. A build that reuses another
# build's assets (COLORBOOK_ASSETS_FROM) neither builds nor runs the generator.
if(NOT COLORBOOK_ASSETS_FROM)
  pkg_check_modules(CB_ASSETGEN_DEPS REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2 librsvg-2.0)
  set(CB_ASSET_FONT_DIR "/usr/share/fonts/truetype/nanum" CACHE PATH
      "Folder holding NanumGothic.ttf, read by the asset generator at build time")

  file(GLOB CB_ASSETGEN_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assets/*.cpp)
  add_executable(colorbook_assetgen ${CB_ASSETGEN_SRC})
  target_compile_options(colorbook_assetgen PRIVATE ${CB_WARNINGS})
  target_link_libraries(colorbook_assetgen PRIVATE cb_platform cb_regionmap PkgConfig::CB_ASSETGEN_DEPS Threads::Threads)

  file(GLOB_RECURSE CB_ASSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets-src/*)
  set(CB_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
  add_custom_command(
    OUTPUT ${CB_ASSET_STAMP}
    COMMAND colorbook_assetgen --src ${CMAKE_SOURCE_DIR}/assets-src --out ${CB_ASSET_DIR}
            --fonts ${CB_ASSET_FONT_DIR} --stamp ${CB_ASSET_STAMP}
    DEPENDS colorbook_assetgen ${CB_ASSET_SOURCES}
    COMMENT "Generating assets into ${CB_ASSET_DIR}"
    VERBATIM)
  add_custom_target(colorbook_generate_assets DEPENDS ${CB_ASSET_STAMP})
  add_dependencies(assets colorbook_generate_assets)
endif()

# The region-map rule's tests run in the main test binary; where this build has the generator,
# the asset tests also run it on a few pictures.
if(TARGET colorbook_tests)
  target_link_libraries(colorbook_tests PRIVATE cb_regionmap)
  if(TARGET colorbook_assetgen)
    target_compile_definitions(colorbook_tests PRIVATE CB_TEST_ASSETGEN="$<TARGET_FILE:colorbook_assetgen>"
                               CB_TEST_FONT_DIR="${CB_ASSET_FONT_DIR}")
  endif()
endif()
