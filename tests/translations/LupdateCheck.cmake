# Runs lupdate over the translated folders into a copy of the catalogue and fails when the copy
# has a text without a finished English translation (new or changed in the sources), an entry
# whose text is gone from the sources, or when lupdate could not read a tr() call.
#   cmake -DLUPDATE=... -DSOURCE_DIR=... -DFOLDERS=a;b -DTS=... -DWORK=... -P LupdateCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
file(COPY ${TS} DESTINATION ${WORK})
set(copy ${WORK}/${name})
execute_process(COMMAND ${LUPDATE} -locations relative -no-ui-lines -I ${SOURCE_DIR} ${FOLDERS}
                        -ts ${copy}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                TIMEOUT 240)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result}):\n${output}\n${errors}")
endif()
set(problems "")
string(REGEX MATCHALL "[^\n]*(cannot be called without context|Discarding unconsumed)[^\n]*"
       unread "${errors}\n${output}")
foreach(line ${unread})
    string(APPEND problems "lupdate could not read: ${line}\n")
endforeach()
file(STRINGS ${copy} lines ENCODING UTF-8)
set(source "")
foreach(line IN LISTS lines)
    if(line MATCHES "<source>(.*)</source>")
        set(source "${CMAKE_MATCH_1}")
    endif()
    if(line MATCHES "type=\"(unfinished|vanished|obsolete)\"")
        string(APPEND problems "${CMAKE_MATCH_1}: ${source}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${name} is not in step with the sources "
                        "(cmake --build build --target update_translations, then translate):\n"
                        "${problems}")
endif()
message(STATUS "every shown text has its English translation")
