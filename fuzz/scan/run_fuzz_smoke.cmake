# Builds the fuzz targets with clang into BUILD_DIR and runs each for SECONDS seconds
# from seeds made of the test fixtures. Prints "SKIPPED:" where clang or its fuzzer
# runtime is missing.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... [-DSECONDS=4] [-DTARGETS=wired_frame|...]
#         [-DKEEP_CORPUS=ON] [-DSTEP=build|run] -P run_fuzz_smoke.cmake
# TARGETS names the targets to build and run (wired_frame, record_block,
# wireless_datagram, link_receive, aes_paths, and the file round trips settings_round_trip,
# pargen_round_trip, network_round_trip, pdo_round_trip, sdo_client_round_trip,
# sdo_server_round_trip; all of them by default). Each starts from a
# fresh corpus, so that every run costs the same, unless KEEP_CORPUS is on: then a longer
# run goes on from the last one. STEP=build only configures and builds, STEP=run only
# runs what was built: the test build builds the targets, so the smoke test's time goes
# to fuzzing alone. Without STEP both are done.
cmake_minimum_required(VERSION 3.22) # IN_LIST below
if(NOT STEP)
    set(STEP build run)
elseif(NOT STEP STREQUAL "build" AND NOT STEP STREQUAL "run")
    message(FATAL_ERROR "STEP must be build or run, not '${STEP}'")
endif()
if("run" IN_LIST STEP AND NOT SECONDS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "SECONDS must be a whole number of seconds, not '${SECONDS}'")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/fuzz_toolchain.cmake)
if(NOT FUZZ_TOOLCHAIN_FOUND)
    message("SKIPPED: clang-14 with libFuzzer is not installed")
    return()
endif()

set(all_targets wired_frame record_block wireless_datagram link_receive aes_paths
                settings_round_trip pargen_round_trip network_round_trip pdo_round_trip
                sdo_client_round_trip sdo_server_round_trip)
if(NOT TARGETS)
    set(TARGETS "${all_targets}")
endif()
string(REPLACE "|" ";" TARGETS "${TARGETS}")
set(targets "")
foreach(name ${TARGETS})
    if(NOT name IN_LIST all_targets)
        message(FATAL_ERROR "no fuzz target '${name}': the targets are ${all_targets}")
    endif()
    list(APPEND targets fuzz_${name})
endforeach()

if("build" IN_LIST STEP)
    if(NOT EXISTS ${BUILD_DIR}/build.ninja)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
                    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${FUZZ_CLANGXX}
                    -DCMAKE_C_COMPILER=${FUZZ_CLANGC} -DKOMBRA_FUZZ=ON
            RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "configuring the fuzz build failed")
        endif()
    endif()
    set(jobs 2)
    if("$ENV{KOMBRA_JOBS}" MATCHES "^[1-9][0-9]*$")
        set(jobs $ENV{KOMBRA_JOBS})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${jobs} --target ${targets}
                            make_fuzz_seeds
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "building the fuzz targets failed")
    endif()
endif()
if(NOT "run" IN_LIST STEP)
    return()
endif()
foreach(program ${targets} make_fuzz_seeds)
    if(NOT EXISTS ${BUILD_DIR}/bin/${program})
        message(FATAL_ERROR "${BUILD_DIR}/bin/${program} is not built: the test build "
                            "builds the fuzz targets (cmake --build --preset test)")
    endif()
endforeach()

set(seeds ${BUILD_DIR}/seeds)
file(REMOVE_RECURSE ${seeds})
execute_process(COMMAND ${BUILD_DIR}/bin/make_fuzz_seeds ${SOURCE_DIR}/tests/fixtures/scan
                        ${seeds}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the seed corpora failed")
endif()

foreach(target ${targets})
    string(REPLACE "fuzz_" "" name ${target})
    set(corpus ${BUILD_DIR}/corpus/${name})
    if(NOT KEEP_CORPUS)
        file(REMOVE_RECURSE ${corpus}) # a fresh corpus keeps each run's cost the same
    endif()
    file(MAKE_DIRECTORY ${corpus} ${seeds}/${name}) # some targets have no fixtures to seed them
    set(extra "")
    if(target STREQUAL "fuzz_link_receive")
        set(extra -max_len=2051) # one answer buffer
    endif()
    # The round trips write files for each input, so they run fewer inputs a second;
    # their share of the smoke is kept short.
    set(seconds ${SECONDS})
    if(name MATCHES "_round_trip$" AND SECONDS GREATER 2)
        set(seconds 2)
    endif()
    set(hand_seeds "")
    # Files written by hand beside the target's source seed it too.
    foreach(folder scan files)
        if(IS_DIRECTORY ${SOURCE_DIR}/fuzz/${folder}/seeds/${name})
            list(APPEND hand_seeds ${SOURCE_DIR}/fuzz/${folder}/seeds/${name})
        endif()
    endforeach()
    execute_process(
        COMMAND ${BUILD_DIR}/bin/${target} -max_total_time=${seconds} -timeout=10 ${extra}
                -rss_limit_mb=2048 -print_final_stats=1 ${corpus} ${seeds}/${name} ${hand_seeds}
        RESULT_VARIABLE rc
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
    string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" runs "${out}")
    string(REGEX MATCH "stat::average_exec_per_sec: *[0-9]+" speed "${out}")
    message("${target}: ${runs} ${speed}")
    if(NOT rc EQUAL 0)
        message("${out}")
        message(FATAL_ERROR "${target} found a fault")
    endif()
endforeach()
