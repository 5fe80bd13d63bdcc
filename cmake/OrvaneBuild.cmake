# Build helpers shared by every subsystem.
#
#   orv_library(NAME n SOURCES ... [DEPS ...] [DELIVERABLES vzd|quillora ...] [TESTING])
#       A subsystem's static library. Its headers are included relative to the
#       root of its deliverable tree (libvzd-jni/ or libquillora_native/), and
#       generated files relative to the matching directory under gen/. The
#       deliverable defaults to the tree the library lives in. TESTING marks
#       test-only code (writers, fakes, mocks): it joins no deliverable and
#       exists only where tests, benchmarks or fuzzers are built.
#   orv_exports(DELIVERABLE vzd|quillora SYMBOLS ...)
#       Names (or shell patterns) the deliverable exports from its dynamic
#       symbol table. Everything else stays hidden.
#   orv_test(NAME n SOURCES ... [DEPS ...] [GL] [ES2] [JVM] [THREADS] [ENVIRONMENT ...])
#       A GoogleTest executable run by ctest. GL sets up surfaceless Mesa EGL;
#       ES2 (with GL) runs it a second time as n_es2 in a real ES 2.0 context,
#       where calls outside ES 2.0 fail (Mesa's default context is newer).
#       JVM links libjvm for tests that start an embedded Java VM. Both are
#       left out where ORV_HOST_RUNTIME_TESTS is off (the cross build).
#       THREADS marks a test that starts threads: the ThreadSanitizer
#       configuration (ORV_TSAN) builds and runs only those, through the
#       target orv_thread_tests.
#   orv_benchmark(NAME n SOURCES ... [DEPS ...])
#   orv_fuzzer(NAME n SOURCES ... [DEPS ...] [CORPUS dir] [DICT file] [RUNS n])
#       DICT is a libFuzzer dictionary of the input's tokens; the fuzz build
#       puts it beside the binary as n.dict, where fuzz/run_fuzzer.sh (and so
#       ctest's bounded runs) finds it.
#   orv_jni_test_library(NAME n SOURCES ... [DEPS ...])
#       A test-only JNI shared library that Java tests load by name.

include_guard(GLOBAL)

set(ORV_GEN_DIR ${PROJECT_BINARY_DIR}/gen)
set(ORV_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/testing/lsan.supp)
set(ORV_TSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/testing/tsan.supp)

function(orv_tree_of dir out_root out_key)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  if(rel MATCHES "^libvzd-jni(/|$)")
    set(${out_root} libvzd-jni PARENT_SCOPE)
    set(${out_key} vzd PARENT_SCOPE)
  elseif(rel MATCHES "^libquillora_native(/|$)")
    set(${out_root} libquillora_native PARENT_SCOPE)
    set(${out_key} quillora PARENT_SCOPE)
  else()
    set(${out_root} "" PARENT_SCOPE)
    set(${out_key} "" PARENT_SCOPE)
  endif()
endfunction()

# Adds every directory below `dir` that has a CMakeLists.txt, in path order.
# Subsystem directories never add their own subdirectories.
function(orv_add_subdirectories_below dir)
  file(GLOB_RECURSE lists RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${dir}/${d})
  endforeach()
endfunction()

function(orv_library)
  cmake_parse_arguments(A "TESTING" "NAME" "SOURCES;DEPS;DELIVERABLES" ${ARGN})
  orv_tree_of(${CMAKE_CURRENT_SOURCE_DIR} root key)
  if(A_TESTING)
    if(NOT (ORV_TESTS OR ORV_BENCH OR ORV_FUZZ))
      return()
    endif()
    set(A_DELIVERABLES "")
  elseif(NOT A_DELIVERABLES)
    set(A_DELIVERABLES ${key})
  endif()
  if(A_SOURCES)
    add_library(${A_NAME} STATIC ${A_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${A_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(root)
    target_include_directories(${A_NAME} ${scope}
      ${PROJECT_SOURCE_DIR}/${root} ${ORV_GEN_DIR}/${root})
  endif()
  if(A_DEPS)
    target_link_libraries(${A_NAME} ${scope} ${A_DEPS})
  endif()
  foreach(d IN LISTS A_DELIVERABLES)
    set_property(GLOBAL APPEND PROPERTY ORV_${d}_LIBS ${A_NAME})
  endforeach()
endfunction()

function(orv_exports)
  cmake_parse_arguments(A "" "DELIVERABLE" "SYMBOLS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ORV_${A_DELIVERABLE}_EXPORTS ${A_SYMBOLS})
endfunction()

# Environment every test process gets.
function(orv_test_environment out)
  set(env "")
  if(ORV_SANITIZE)
    list(APPEND env
      "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${ORV_LSAN_SUPPRESSIONS}:print_suppressions=0")
  endif()
  if(ORV_TSAN)
    list(APPEND env
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${ORV_TSAN_SUPPRESSIONS}")
  endif()
  set(${out} ${env} PARENT_SCOPE)
endfunction()

set(ORV_GL_ENVIRONMENT
  "EGL_PLATFORM=surfaceless" "LIBGL_ALWAYS_SOFTWARE=1" "GALLIUM_DRIVER=llvmpipe")

function(orv_test)
  if(NOT ORV_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GL;ES2;JVM;THREADS" "NAME" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if((A_GL OR A_JVM) AND NOT ORV_HOST_RUNTIME_TESTS)
    return()
  endif()
  if(ORV_TSAN AND NOT A_THREADS)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  orv_tree_of(${CMAKE_CURRENT_SOURCE_DIR} root key)
  if(root)
    target_include_directories(${A_NAME} PRIVATE
      ${PROJECT_SOURCE_DIR}/${root} ${ORV_GEN_DIR}/${root})
  endif()
  orv_test_environment(env)
  list(APPEND env ${A_ENVIRONMENT})
  if(A_GL)
    target_link_libraries(${A_NAME} PRIVATE orv_testing_gl)
    list(APPEND env ${ORV_GL_ENVIRONMENT})
  endif()
  if(A_JVM)
    target_link_libraries(${A_NAME} PRIVATE orv_testing_jvm)
    list(APPEND env "ORV_TEST_CLASSPATH=${ORV_JAVA_TEST_CLASSPATH}")
  endif()
  add_test(NAME ${A_NAME} COMMAND ${A_NAME})
  set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT "${env}")
  if(A_GL AND A_ES2)
    add_test(NAME ${A_NAME}_es2 COMMAND ${A_NAME})
    set_tests_properties(${A_NAME}_es2 PROPERTIES
      ENVIRONMENT "${env};MESA_GLES_VERSION_OVERRIDE=2.0")
  endif()
  if(ORV_TSAN)
    add_dependencies(orv_thread_tests ${A_NAME})
  endif()
endfunction()

function(orv_benchmark)
  if(NOT ORV_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# Under ORV_FUZZ the target is a libFuzzer binary. In the other builds it is
# linked with a small driver that replays the seed corpus, and ctest runs
# either the replay or, when ORV_FUZZ_BIN_DIR names a libFuzzer build, a
# bounded libFuzzer run over the same corpus.
function(orv_fuzzer)
  cmake_parse_arguments(A "" "NAME;CORPUS;DICT;RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT DEFINED A_RUNS)
    set(A_RUNS 20000)
  endif()
  if(A_CORPUS AND NOT IS_ABSOLUTE ${A_CORPUS})
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS})
  endif()
  if(ORV_FUZZ)
    add_executable(${A_NAME} ${A_SOURCES})
    target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
    target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
    add_dependencies(fuzzers ${A_NAME})
    if(A_DICT)
      if(NOT IS_ABSOLUTE ${A_DICT})
        set(A_DICT ${CMAKE_CURRENT_SOURCE_DIR}/${A_DICT})
      endif()
      configure_file(${A_DICT} ${PROJECT_BINARY_DIR}/fuzzers/${A_NAME}.dict COPYONLY)
    endif()
    return()
  endif()
  if(NOT ORV_TESTS OR ORV_TSAN)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} orv_fuzz_replay)
  orv_test_environment(env)
  set(work ${PROJECT_BINARY_DIR}/fuzz-work/${A_NAME})
  if(ORV_FUZZ_BIN_DIR)
    add_test(NAME ${A_NAME}
      COMMAND ${CMAKE_COMMAND} -E env ${env}
        ${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.sh ${ORV_FUZZ_BIN_DIR}/${A_NAME} ${work}
        ${A_RUNS} ${A_CORPUS})
  else()
    add_test(NAME ${A_NAME} COMMAND ${A_NAME} ${A_CORPUS})
    set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()

function(orv_jni_test_library)
  if(NOT ORV_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT ORV_JAVA)
    return()
  endif()
  add_library(${A_NAME} SHARED ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} orv_jni_headers)
  add_dependencies(orv_java_natives ${A_NAME})
endfunction()

# Links a deliverable from every library declared for it. Every object of
# those libraries goes in (whole archive), and a version script exports
# exactly the declared symbols.
function(orv_deliverable key)
  cmake_parse_arguments(A "" "OUTPUT_NAME" "" ${ARGN})
  get_property(libs GLOBAL PROPERTY ORV_${key}_LIBS)
  get_property(syms GLOBAL PROPERTY ORV_${key}_EXPORTS)
  set(target ${A_OUTPUT_NAME})
  set(anchor ${PROJECT_BINARY_DIR}/deliverables/${target}_anchor.cc)
  file(WRITE ${anchor} "// Every object of the deliverable comes from its subsystem libraries.\n")
  set(script "{\n")
  if(syms)
    string(APPEND script "  global:\n")
    foreach(s IN LISTS syms)
      string(APPEND script "    ${s};\n")
    endforeach()
  endif()
  string(APPEND script "  local: *;\n};\n")
  set(version_script ${PROJECT_BINARY_DIR}/deliverables/${target}.map)
  file(WRITE ${version_script} "${script}")
  string(JOIN "\n" sym_list ${syms})
  file(WRITE ${PROJECT_BINARY_DIR}/deliverables/${target}.exports "${sym_list}\n")

  add_library(${target} SHARED ${anchor})
  set(archives "")
  foreach(l IN LISTS libs)
    get_target_property(type ${l} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives $<TARGET_FILE:${l}>)
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE
    -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${libs})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${version_script} -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
    LINK_DEPENDS ${version_script}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  set_property(GLOBAL PROPERTY ORV_${key}_TARGET ${target})
endfunction()
