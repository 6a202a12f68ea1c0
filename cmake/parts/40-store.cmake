# Persistence: the crash-test child, the Mono interop peer, the fuzzer and the benchmark.
# The store's sources are in cb_app (src/store/*.cpp) and its tests in colorbook_tests
# (tests/store/, tests/interop/).

# --- SIGKILL crash test: a child that saves in a loop -----------------------------------------
add_executable(store_crash_child tests/store/crash_child.cpp)
target_include_directories(store_crash_child PRIVATE tests)
target_compile_options(store_crash_child PRIVATE ${CB_WARNINGS})
target_link_libraries(store_crash_child PRIVATE cb_app)
add_dependencies(colorbook_tests store_crash_child)
target_compile_definitions(colorbook_tests PRIVATE CB_STORE_CRASH_CHILD="$<TARGET_FILE:store_crash_child>")

# --- interop with Mono's BinaryFormatter ------------------------------------------------------
# The peer is compiled as Assembly-CSharp.exe so that its assembly display name is the library
# name our writer uses. Without mono/mcs the interop tests skip themselves.
find_program(CB_MONO mono)
find_program(CB_MCS mcs)
if(CB_MONO AND CB_MCS)
  set(CB_INTEROP_PEER ${CMAKE_BINARY_DIR}/interop/Assembly-CSharp.exe)
  add_custom_command(OUTPUT ${CB_INTEROP_PEER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/interop
    COMMAND ${CB_MCS} -nologo -out:${CB_INTEROP_PEER} ${CMAKE_SOURCE_DIR}/tests/interop/NrbfPeer.cs
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/interop/NrbfPeer.cs
    COMMENT "Compiling the Mono interop peer")
  add_custom_target(store_interop_peer ALL DEPENDS ${CB_INTEROP_PEER})
  add_dependencies(colorbook_tests store_interop_peer)
  target_compile_definitions(colorbook_tests PRIVATE CB_MONO="${CB_MONO}" CB_INTEROP_PEER="${CB_INTEROP_PEER}")
else()
  message(STATUS "mono or mcs not found: the MS-NRBF interop tests will be skipped")
endif()

# --- libFuzzer target for the MS-NRBF reader (clang only) -------------------------------------
if(COLORBOOK_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(nrbf_fuzz fuzz/store/nrbf_fuzz.cpp
      src/store/NrbfReader.cpp src/store/NrbfWriter.cpp src/store/NrbfFormat.cpp src/base/AppState.cpp)
    target_include_directories(nrbf_fuzz PRIVATE src)
    target_compile_options(nrbf_fuzz PRIVATE ${CB_WARNINGS}
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(nrbf_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(nrbf_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # New inputs go to a corpus in the build folder; the committed seeds (files written by our
    # writer and by Mono, see fuzz/store/make-seeds.sh) are read only.
    set(CB_NRBF_CORPUS ${CMAKE_BINARY_DIR}/fuzz/nrbf-corpus)
    file(MAKE_DIRECTORY ${CB_NRBF_CORPUS})
    set(CB_NRBF_FUZZ_TIME 20 CACHE STRING "Seconds the ctest run of the MS-NRBF fuzzer lasts")
    add_test(NAME store.fuzz.nrbf
      COMMAND nrbf_fuzz -max_total_time=${CB_NRBF_FUZZ_TIME} -malloc_limit_mb=1 -rss_limit_mb=2048 -timeout=10
              -dict=${CMAKE_SOURCE_DIR}/fuzz/store/nrbf.dict -print_final_stats=1
              ${CB_NRBF_CORPUS} ${CMAKE_SOURCE_DIR}/fuzz/store/corpus)
    set_tests_properties(store.fuzz.nrbf PROPERTIES TIMEOUT 300 LABELS fuzz)

    # The undo history file and its step pictures (seeds in fuzz/store/history-seeds).
    add_executable(history_fuzz fuzz/store/history_fuzz.cpp src/store/SketchHistory.cpp src/store/PaperStep.cpp
      src/base/AppState.cpp)
    target_include_directories(history_fuzz PRIVATE src)
    target_compile_options(history_fuzz PRIVATE ${CB_WARNINGS}
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(history_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(history_fuzz PRIVATE cb_platform)
    set_target_properties(history_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set(CB_HISTORY_CORPUS ${CMAKE_BINARY_DIR}/fuzz/history-corpus)
    file(MAKE_DIRECTORY ${CB_HISTORY_CORPUS})
    add_test(NAME store.fuzz.history
      COMMAND history_fuzz -max_total_time=${CB_NRBF_FUZZ_TIME} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
              ${CB_HISTORY_CORPUS} ${CMAKE_SOURCE_DIR}/fuzz/store/history-seeds)
    set_tests_properties(store.fuzz.history PROPERTIES TIMEOUT 300 LABELS fuzz)
  else()
    message(WARNING "COLORBOOK_FUZZ needs clang: the MS-NRBF fuzzer is not built")
  endif()
endif()

# --- benchmark ----------------------------------------------------------------------------------
if(COLORBOOK_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(store_bench bench/store/store_bench.cpp)
  target_include_directories(store_bench PRIVATE tests)
  target_compile_options(store_bench PRIVATE ${CB_WARNINGS})
  target_compile_definitions(store_bench PRIVATE CB_BENCH_ASSET_DIR="${CB_ASSET_DIR}")
  target_link_libraries(store_bench PRIVATE cb_app benchmark::benchmark)
  set_target_properties(store_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# --- SIGKILL while colouring: the whole app headless, killed at random moments -----------------
add_executable(autosave_crash_child tests/paper/autosave_crash_child.cpp)
target_include_directories(autosave_crash_child PRIVATE tests)
target_compile_options(autosave_crash_child PRIVATE ${CB_WARNINGS})
target_link_libraries(autosave_crash_child PRIVATE cb_app)
add_dependencies(colorbook_tests autosave_crash_child)
target_compile_definitions(colorbook_tests PRIVATE CB_AUTOSAVE_CRASH_CHILD="$<TARGET_FILE:autosave_crash_child>")
