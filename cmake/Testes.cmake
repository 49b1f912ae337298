# assistente_teste(NOME SOURCES a.cpp ... LIBS lib ...)
# Builds one QtTest executable and registers it with CTest. Tests run without a display.
function(assistente_teste nome)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${nome} ${ARG_SOURCES})
    target_link_libraries(${nome} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${nome} COMMAND ${nome})
    set_tests_properties(${nome} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 300)
endfunction()

# assistente_fuzzer(NOME SOURCES a.cpp ... LIBS lib ...)
# A libFuzzer target; only built with -DASSISTENTE_FUZZ=ON (clang).
function(assistente_fuzzer nome)
    if(NOT ASSISTENTE_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${nome} ${ARG_SOURCES})
    target_link_libraries(${nome} PRIVATE ${ARG_LIBS})
    target_link_options(${nome} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ASSISTENTE_FUZZERS ${nome})
endfunction()
