# Run by CPack before it makes the package: the package carries the disc's bundle, so that
# mkdisc works once it is installed; a build that did not make it yields no package.
file(GLOB_RECURSE browsers LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER browsers INCLUDE REGEX "/disc-bundle/discbrowser/discbrowser$")
if(NOT browsers)
  message(FATAL_ERROR "the package carries the disc's bundle, which this build has not made: "
                      "cmake --build <build> --target disc-bundle, then cpack again")
endif()
