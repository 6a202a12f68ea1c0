# Runnable engine examples (examples/), one feature each; see ARCHITECTURE.md. Each also runs
# offscreen as a test that it still builds, runs and writes its picture:
#   build/examples/button_scene            (a window; --offscreen writes button_scene.png)
file(GLOB CB_EXAMPLE_SRC CONFIGURE_DEPENDS examples/*.cpp)
foreach(src ${CB_EXAMPLE_SRC})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_compile_options(${name} PRIVATE ${CB_WARNINGS})
  target_compile_definitions(${name} PRIVATE CB_EXAMPLE_ASSETS="${CB_ASSET_DIR}")
  target_link_libraries(${name} PRIVATE cb_sdl)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
  add_dependencies(${name} assets)
  add_test(NAME Examples.${name}
           COMMAND ${name} --offscreen --frames 60 --out ${CMAKE_BINARY_DIR}/examples/${name}.png)
endforeach()
