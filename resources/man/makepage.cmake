# Makes one installed manual page from its source: the release's version and date put in, then
# compressed with "gzip -9n", which leaves out the file's name and time so that two builds give
# the same bytes (as Debian's policy asks).
#
#   cmake -DSOURCE=page.1 -DPAGE=build/page.1 -DOUTPUT=build/page.1.gz -DVERSION=1.0
#         -DDATE=2026-12-11 -DGZIP=/usr/bin/gzip -P makepage.cmake
#
# Only these two names are replaced: configure_file would also empty any "@WORD@" of the text,
# and the pages write catalogue lines, whose fields "@" separates.

foreach(var SOURCE PAGE OUTPUT VERSION DATE GZIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "makepage.cmake: ${var} not given")
  endif()
endforeach()

file(READ ${SOURCE} text)
foreach(name PROJECT_VERSION DISCBROWSER_RELEASE_DATE)
  if(NOT text MATCHES "@${name}@")
    message(FATAL_ERROR "${SOURCE}: no @${name}@ in its .TH line")
  endif()
endforeach()
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@DISCBROWSER_RELEASE_DATE@" "${DATE}" text "${text}")
file(WRITE ${PAGE} "${text}")

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
# Through a temporary file, so that a failed run leaves no page that looks up to date.
execute_process(COMMAND ${GZIP} -9n -c ${PAGE} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "${GZIP} failed on ${PAGE}: ${failed}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
