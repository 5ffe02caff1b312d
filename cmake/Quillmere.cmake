# Folders to leave out of this build tree (a list of paths as given below), for building
# one part while another is being reworked. Every configure says loudly what is left out,
# and each folder left out stands in CTest as a skipped test, so a smaller run is never
# mistaken for the whole suite.
set(QUILLMERE_SKIP_FOLDERS "" CACHE STRING "Folders left out of the build")

# Registers a placeholder that CTest reports as skipped, naming what is missing from the tree.
function(quillmere_left_out name why)
    add_test(NAME left_out:${name} COMMAND ${CMAKE_COMMAND} -E echo "left out: ${why}")
    set_tests_properties(left_out:${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^left out: ")
endfunction()

# Adds every listed folder that has a CMakeLists.txt of its own.
macro(quillmere_add_folders)
    foreach(folder ${ARGN})
        file(RELATIVE_PATH _qm_rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
        if(_qm_rel IN_LIST QUILLMERE_SKIP_FOLDERS)
            message(WARNING "QUILLMERE_SKIP_FOLDERS leaves ${_qm_rel} out of this build tree: "
                            "its code and tests are not built or run. Configure with "
                            "-DQUILLMERE_SKIP_FOLDERS= to build everything again.")
            quillmere_left_out(${_qm_rel} "${_qm_rel} (QUILLMERE_SKIP_FOLDERS)")
            continue()
        endif()
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        else()
            message(FATAL_ERROR "${_qm_rel} is listed but has no CMakeLists.txt")
        endif()
    endforeach()
endmacro()

# quillmere_requires(VAR WHAT TARGETS target... [TEST]): VAR is true when every target
# exists. What needs a target of a folder left out is left out too, loudly, never silently;
# with TEST it also stands in CTest as a skipped test.
function(quillmere_requires var what)
    cmake_parse_arguments(R "TEST" "" "TARGETS" ${ARGN})
    set(missing "")
    foreach(target ${R_TARGETS})
        if(NOT TARGET ${target})
            list(APPEND missing ${target})
        endif()
    endforeach()
    if(missing)
        message(WARNING "${what} is left out of this build tree: it needs ${missing}, which "
                        "a folder left out (QUILLMERE_SKIP_FOLDERS) would have made.")
        if(R_TEST)
            quillmere_left_out(${what} "${what} (needs ${missing})")
        endif()
        set(${var} FALSE PARENT_SCOPE)
    else()
        set(${var} TRUE PARENT_SCOPE)
    endif()
endfunction()

# quillmere_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV K=V ...] [TIMEOUT s] [NO_MAIN])
# One GoogleTest executable run as one CTest test, headless, with the build's bin folder known.
# Without NO_MAIN the test gets a main that creates a QCoreApplication. A program whose tests
# all passed but some were skipped ends with 77 (tests/support/TestRun.h), which CTest reports
# as skipped.
function(quillmere_add_test name)
    cmake_parse_arguments(T "NO_MAIN" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} quillmere_test_support GTest::gtest GTest::gmock)
    if(NOT T_NO_MAIN)
        target_link_libraries(${name} PRIVATE quillmere_test_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(QUILLMERE_TEST_TIMEOUT_FACTOR)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${QUILLMERE_TEST_TIMEOUT_FACTOR}")
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        SKIP_RETURN_CODE 77
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QUILLMERE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QUILLMERE_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUILLMERE_CRASH_NOTICE=/bin/true;QUILLMERE_LANGUAGE=zh;${T_ENV}")
endfunction()
