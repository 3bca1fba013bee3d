# make uninstall: removes what an install of the build BUILD under PREFIX
# (and $DESTDIR) put there. What that is, is found by installing the same
# build into a scratch folder; the suite's own folders go too once empty.
#   cmake -DBUILD=DIR -DPREFIX=DIR -P uninstall.cmake
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
set(stage ${BUILD}/uninstall-stage)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot tell what was installed: the build in ${BUILD} does not install")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
foreach(f ${files})
    if(EXISTS "$ENV{DESTDIR}/${f}")
        message(STATUS "Removing $ENV{DESTDIR}/${f}")
        file(REMOVE "$ENV{DESTDIR}/${f}")
    endif()
endforeach()

# A folder named vesk and those inside it are the suite's own; deepest first.
file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
list(SORT folders ORDER DESCENDING)
foreach(d ${folders})
    if(IS_DIRECTORY "$ENV{DESTDIR}/${d}" AND d MATCHES "/vesk(/|$)")
        file(GLOB left "$ENV{DESTDIR}/${d}/*")
        if(NOT left)
            file(REMOVE_RECURSE "$ENV{DESTDIR}/${d}")
        endif()
    endif()
endforeach()
file(REMOVE_RECURSE ${stage})
