# Puts the files of the Windows packages into one folder, as they are shipped: vennora.scr,
# README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt with CRLF line ends, each file with mode
# 644 and the time SOURCE_DATE_EPOCH (else the last commit's), so that the zip and the
# installer, which store them, are the same bytes from any build.
# cmake -DSCR=... -DSOURCE_DIR=... -DSTAGE=... -DVERSION=... -P stage.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${SCR} ${STAGE}/vennora.scr)

# Copies a text file with CRLF line ends, replacing @VERSION@.
function(write_crlf from to)
    file(READ ${from} text)
    string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${to} "${text}")
endfunction()
write_crlf(${SOURCE_DIR}/dist/win32/README.txt.in ${STAGE}/README.txt)
write_crlf(${SOURCE_DIR}/LICENSE ${STAGE}/LICENSE.txt)
write_crlf(${SOURCE_DIR}/dist/THIRD-PARTY-NOTICES.txt ${STAGE}/THIRD-PARTY-NOTICES.txt)

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
    execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status
        ERROR_QUIET)
    if(NOT status EQUAL 0 OR epoch STREQUAL "")
        set(epoch 315532800) # 1980-01-01, the earliest time a zip entry holds
    endif()
endif()
set(files vennora.scr README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)
foreach(name IN LISTS files)
    file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(COMMAND touch -d @${epoch} ${files} WORKING_DIRECTORY ${STAGE}
    COMMAND_ERROR_IS_FATAL ANY)
# The stamp that the packing steps depend on: the files themselves carry the older time.
file(TOUCH ${STAGE}.stamp)
