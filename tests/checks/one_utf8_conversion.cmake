# Fails when a source of the program turns UTF-8 into a QString by another way than
# platform::from_utf8: QString::fromUtf8, fromStdString and QFile::decodeName drop a
# U+FEFF at the start of a text, so a name or a description that starts with one would be
# read back without it.
set(offenders "")
foreach(dir app platform shell project compiler scan descfiles updater)
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${dir}/*.cpp
         ${SOURCE_DIR}/${dir}/*.h)
    foreach(f ${sources})
        if(f STREQUAL "platform/text_codec.cpp")
            continue()
        endif()
        file(STRINGS ${SOURCE_DIR}/${f} hits
             REGEX "QString::fromUtf8 *\\(|fromStdString *\\(|QFile::decodeName *\\(")
        if(hits)
            list(APPEND offenders ${f})
        endif()
    endforeach()
endforeach()
if(offenders)
    message(FATAL_ERROR "UTF-8 turned into text without platform::from_utf8: ${offenders}")
endif()
message(STATUS "every UTF-8 text of the program goes through platform::from_utf8")
