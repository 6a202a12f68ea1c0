# The Hangul-capable font the texts use, copied from its Debian package into the assets.
if(NOT COLORBOOK_ASSETS_FROM)
  set(CB_FONT_SRC /usr/share/fonts/truetype/nanum/NanumGothic.ttf)
  set(CB_FONT_BOLD_SRC /usr/share/fonts/truetype/nanum/NanumGothicBold.ttf)
  add_custom_command(
    OUTPUT ${CB_ASSET_DIR}/fonts/NanumGothic.ttf ${CB_ASSET_DIR}/fonts/NanumGothicBold.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CB_ASSET_DIR}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${CB_FONT_SRC} ${CB_ASSET_DIR}/fonts/NanumGothic.ttf
    COMMAND ${CMAKE_COMMAND} -E copy ${CB_FONT_BOLD_SRC} ${CB_ASSET_DIR}/fonts/NanumGothicBold.ttf
    DEPENDS ${CB_FONT_SRC} ${CB_FONT_BOLD_SRC}
    COMMENT "Copying the text font into the assets")
  add_custom_target(cb_font DEPENDS ${CB_ASSET_DIR}/fonts/NanumGothic.ttf)
  add_dependencies(assets cb_font)
endif()
