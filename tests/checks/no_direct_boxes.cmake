# Fails when a source file outside platform/qt_message_boxes uses QMessageBox: every
# box goes through platform::Message_Boxes, so that tests can answer it and see what
# it said.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(offenders "")
foreach(f ${sources})
    if(f MATCHES "^(build|tests/checks)/" OR f MATCHES "^platform/qt_message_boxes\\.")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${f} hits REGEX "QMessageBox")
    if(hits)
        list(APPEND offenders ${f})
    endif()
endforeach()
if(offenders)
    message(FATAL_ERROR "QMessageBox used outside platform/qt_message_boxes: ${offenders}")
endif()
message(STATUS "no direct message boxes in ${CMAKE_CURRENT_LIST_DIR}/../..")
