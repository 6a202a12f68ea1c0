# The layer links hold: a subsystem that includes a header of one it does not link fails to
# compile. Each probe is a one-line source built (outside `all`) against one library; the test
# passes when the build fails on that include. Its control builds the same source against a
# library that may see the header and must succeed, so a probe whose header was renamed or moved
# (which would fail for the wrong reason) turns red instead of passing.
function(cb_layer_probe name source library header seen_by)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name} PRIVATE ${library})
  add_test(NAME Layers.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name})
  set_tests_properties(Layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}.*(No such file|not found)")
  add_library(${name}Control OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name}Control PRIVATE ${seen_by})
  add_test(NAME Layers.${name}Control
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name}Control)
  # The probes build in the test's own build tree: one at a time.
  set_tests_properties(Layers.${name} Layers.${name}Control PROPERTIES RESOURCE_LOCK cb_layer_probes)
endfunction()
cb_layer_probe(PaperCannotIncludeScreens tests/layers/paper_sees_screens.cpp cb_paper "screens/Page_Select_Ctr.h" cb_screens)
cb_layer_probe(AdsCannotIncludeScreens tests/layers/ads_sees_screens.cpp cb_ads "screens/TitleCtr.h" cb_screens)
cb_layer_probe(CoreCannotIncludeSdl tests/layers/core_sees_sdl.cpp cb_core "SDL.h" cb_sdl)
