# runnable(VAR TARGET [LF]): a command line that runs the program TARGET from a test on the
# build machine. It is the program itself, except in the Windows cross build: there a small
# launcher runs it under Wine in the build folder's prefix (tests/windows/wine_run.py). With LF
# the launcher also gives the program's output files and standard output the Linux line ends
# (for comparing with files made on Linux), failing on any line not ended with CR LF.
function(runnable var target)
  if(NOT CMAKE_CROSSCOMPILING OR NOT WIN32)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(dir run)
  set(lf "")
  if(ARGN STREQUAL "LF")
    set(dir run-lf)
    set(lf "--lf ")
  endif()
  set(launcher ${CMAKE_BINARY_DIR}/${dir}/${target})
  set(${var} ${launcher} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY runnable_${dir}_${target})
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY runnable_${dir}_${target} TRUE)
  file(GENERATE OUTPUT ${launcher}
       CONTENT "#!/bin/sh\nexec python3 ${CMAKE_SOURCE_DIR}/tests/windows/wine_run.py ${lf}${CMAKE_BINARY_DIR}/wineprefix '$<TARGET_FILE:${target}>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
