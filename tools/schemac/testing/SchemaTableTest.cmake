# orv_schema_table_test: tests schema files and their generated classes
# against field tables (notation in schema_tables.py).
#
#   orv_schema_table_test(NAME prefix TABLES tables.txt ... DEPS schema_libs ...
#                         MESSAGES count [SHORT_NAMES] [SHARDS k]
#                         [PLAIN] [RUNTIME_VERSION v] [ROOT import_root])
#
# Adds two tests:
#   <prefix>_message_table_test  every table message against its generated
#       class; MESSAGES is the number of messages the tables list. The cases
#       are generated into SHARDS (default 4) sources compiled in parallel;
#       the test itself (message_table_test.cc) is compiled once for all.
#       SHORT_NAMES names the test parameters without the package.
#   <prefix>_schema_tables_test  the schema files against the tables; PLAIN
#       and RUNTIME_VERSION add the checks of check_schema_tables.py.
# Tables are named relative to the calling directory; schema paths in them
# relative to the import root (the deliverable tree, or ROOT).
set(ORV_SCHEMA_TESTING_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "schema table test harness")

function(orv_schema_table_test)
  cmake_parse_arguments(A "SHORT_NAMES;PLAIN" "NAME;MESSAGES;SHARDS;RUNTIME_VERSION;ROOT"
                        "TABLES;DEPS" ${ARGN})
  if(NOT ORV_TESTS)
    return()
  endif()
  if(NOT A_NAME OR NOT A_TABLES OR NOT A_MESSAGES)
    message(FATAL_ERROR "orv_schema_table_test needs NAME, TABLES and MESSAGES")
  endif()
  set(harness ${ORV_SCHEMA_TESTING_DIR})
  if(NOT A_SHARDS)
    set(A_SHARDS 4)
  endif()
  orv_schema_import_root("${A_ROOT}" import_root root_rel)

  set(tables "")
  foreach(t IN LISTS A_TABLES)
    get_filename_component(abs ${t} ABSOLUTE)
    list(APPEND tables ${abs})
  endforeach()

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_cases)
  set(cases ${out_dir}/message_cases_index.cc)
  math(EXPR last "${A_SHARDS} - 1")
  foreach(k RANGE ${last})
    list(APPEND cases ${out_dir}/message_cases_${k}.cc)
  endforeach()
  set(flags "")
  if(A_SHORT_NAMES)
    list(APPEND flags --short-names)
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(
    OUTPUT ${cases}
    COMMAND ${ORV_PYTHON3} ${harness}/make_message_cases.py --out-dir ${out_dir}
            --shards ${A_SHARDS} --expect-messages ${A_MESSAGES} ${flags} ${tables}
    DEPENDS ${tables} ${harness}/make_message_cases.py ${harness}/schema_tables.py
    COMMENT "message table cases of ${A_NAME}"
    VERBATIM)
  set(test ${A_NAME}_message_table_test)
  orv_test(NAME ${test} SOURCES ${cases} DEPS orv_schema_table_test_main ${A_DEPS})

  if(ORV_TSAN)
    return()
  endif()
  set(check_flags "")
  if(A_PLAIN)
    list(APPEND check_flags --plain)
  endif()
  if(A_RUNTIME_VERSION)
    list(APPEND check_flags --runtime-version ${A_RUNTIME_VERSION}
         --generated ${ORV_GEN_DIR}/${root_rel})
  endif()
  add_test(NAME ${A_NAME}_schema_tables_test
    COMMAND ${ORV_PYTHON3} ${harness}/check_schema_tables.py
            --schemac ${PROJECT_SOURCE_DIR}/tools/schemac --root ${import_root}
            ${check_flags} ${tables})
endfunction()
