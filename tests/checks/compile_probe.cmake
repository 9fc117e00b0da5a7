# Compiles a probe source with unused results as errors, twice: as written it must
# compile, and with the macro FAULT defined it must fail with a diagnostic that
# matches EXPECT. Shows that a mistake the compiler is meant to catch is caught.
#   cmake -DCOMPILER=g++ -DSOURCE=probe.cpp "-DINCLUDES=dir|dir" "-DDEFINES=X|Y"
#         -DFAULT=MACRO -DEXPECT=regex -P compile_probe.cmake
string(REPLACE "|" ";" include_list "${INCLUDES}")
string(REPLACE "|" ";" define_list "${DEFINES}")
set(flags -std=c++20 -fsyntax-only -fPIC -Werror=unused-result)
foreach(dir ${include_list})
    list(APPEND flags -I${dir})
endforeach()
foreach(def ${define_list})
    list(APPEND flags -D${def})
endforeach()

execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SOURCE} does not compile as written:\n${out}")
endif()

execute_process(COMMAND ${COMPILER} ${flags} -D${FAULT} ${SOURCE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
    message(FATAL_ERROR "${SOURCE} compiles with ${FAULT}: the mistake goes unnoticed")
endif()
if(NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "${SOURCE} with ${FAULT} fails for another reason:\n${out}")
endif()
message(STATUS "${SOURCE}: refused with ${FAULT}, as it must be")
