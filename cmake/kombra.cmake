# kombra_test(NAME <name> SOURCES ... LIBS ... [GUI] [LABELS ...] [TIMEOUT s])
# One GoogleTest executable, its tests discovered by CTest when it runs.
# GUI executables get the offscreen platform from CTest.
function(kombra_test)
    cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support_gui GTest::gtest GTest::gmock)
        set(env "QT_QPA_PLATFORM=offscreen")
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock)
        set(env "KOMBRA_TEST=1")
    endif()
    set(labels ${T_NAME} ${T_LABELS})
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
endfunction()
