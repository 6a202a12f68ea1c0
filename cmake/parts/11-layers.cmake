# The layer links hold: a subsystem that includes a header of one it does not link fails to
# compile. Each probe is a one-line source built (outside `all`) against one library; the test
# passes when the build fails on that include.
function(cb_layer_probe name source library header)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name} PRIVATE ${library})
  add_test(NAME Layers.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name})
  set_tests_properties(Layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}.*(No such file|not found)")
endfunction()
cb_layer_probe(PaperCannotIncludeScreens tests/layers/paper_sees_screens.cpp cb_paper "screens/Page_Select_Ctr.h")
cb_layer_probe(AdsCannotIncludeScreens tests/layers/ads_sees_screens.cpp cb_ads "screens/TitleCtr.h")
cb_layer_probe(CoreCannotIncludeSdl tests/layers/core_sees_sdl.cpp cb_core "SDL.h")
