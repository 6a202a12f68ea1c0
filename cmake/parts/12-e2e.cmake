# The real-window test: the app under Xvfb, driven by xdotool. It keeps real time, so it runs
# alone rather than beside a machine-full of other tests.
add_executable(colorbook_e2e tests/e2e/real_window_test.cpp)
target_compile_options(colorbook_e2e PRIVATE ${CB_WARNINGS})
target_compile_definitions(colorbook_e2e PRIVATE
  CB_TEST_ASSET_DIR="${CB_ASSET_DIR}"
  CB_TEST_BINARY="$<TARGET_FILE:colorbook>")
target_link_libraries(colorbook_e2e PRIVATE cb_platform GTest::gtest GTest::gtest_main)
add_dependencies(colorbook_e2e assets colorbook)
gtest_discover_tests(colorbook_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
