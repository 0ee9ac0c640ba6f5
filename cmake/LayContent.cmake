# Lays the files of SOURCE beside the game in GAME, and takes away those it laid from SOURCE
# before that SOURCE no longer has: a dropped or renamed file must not linger there and hide a
# name the content still asks for. LIST remembers what was laid.
#   cmake -DSOURCE=<folder> -DGAME=<folder> -DLIST=<file> -P LayContent.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE now RELATIVE ${SOURCE} ${SOURCE}/*)
if(EXISTS ${LIST})
  file(STRINGS ${LIST} before)
  foreach(name IN LISTS before)
    if(NOT name IN_LIST now)
      file(REMOVE ${GAME}/${name})
    endif()
  endforeach()
endif()
file(COPY ${SOURCE}/ DESTINATION ${GAME})
list(JOIN now "\n" laid)
file(WRITE ${LIST} "${laid}\n")
