# Install step: links XScreenSaver's program folder entry "vennora" to the installed program.
# Expects VENNORA_INSTALL_BINDIR and VENNORA_INSTALL_SAVERDIR (relative to the prefix or
# absolute); CMAKE_INSTALL_PREFIX and DESTDIR are those of the install run.
foreach(dir IN ITEMS BINDIR SAVERDIR)
    set(path "${VENNORA_INSTALL_${dir}}")
    if(NOT IS_ABSOLUTE "${path}")
        set(path "${CMAKE_INSTALL_PREFIX}/${path}")
    endif()
    set(${dir} "${path}")
endforeach()
file(RELATIVE_PATH target "${SAVERDIR}" "${BINDIR}/vennora")
set(link "$ENV{DESTDIR}${SAVERDIR}/vennora")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${SAVERDIR}")
message(STATUS "Installing: ${link} -> ${target}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
