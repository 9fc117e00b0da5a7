# Fails when a C++ source is not formatted with the repository's .clang-format
# (`make format` mends it). Inputs: SOURCE_DIR, CLANG_FORMAT.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(FILTER sources EXCLUDE REGEX "^build")
list(TRANSFORM sources PREPEND ${SOURCE_DIR}/)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "sources not formatted (run `make format`):\n${errors}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources formatted")
