# One GoogleTest executable per test folder, built from every *.cpp in it; ENVIRONMENT takes
# VAR=value entries set for every test of the suite.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

function(orvex_test_suite name)
    cmake_parse_arguments(ARG "" "" "LIBS;LABELS;ENVIRONMENT" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    set(properties LABELS "${ARG_LABELS}")
    if(ARG_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
endfunction()

# Checks that a shared library's dynamic symbol table defines exactly the given names.
function(orvex_exports_test name target)
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}>
                     "-DEXPECTED=${ARGN}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
    set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()
