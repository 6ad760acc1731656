# Run by `cmake --install` and by CPack (install(CODE) in packaging.cmake):
# a manual page written for the prefix it is installed under, so that its
# FILES and EXAMPLES name where the examples really are, then compressed as
# Debian wants it (best compression, no name or time stamp inside).
#
# Given: MAN_PAGE_TEMPLATE (the page, @DOC_DIR@ left in it), MAN_PAGE_NAME,
# MAN_PAGE_STAGE (a folder of the build to write it in), DOC_DIR_RELATIVE,
# MAN_DIR_RELATIVE (GNUInstallDirs' folders), GZIP.

include(${CMAKE_CURRENT_LIST_DIR}/roff.cmake)

foreach(relative DOC_DIR_RELATIVE MAN_DIR_RELATIVE)
  if(IS_ABSOLUTE "${${relative}}")
    set(${relative}_FULL "${${relative}}")
  else()
    set(${relative}_FULL "${CMAKE_INSTALL_PREFIX}/${${relative}}")
  endif()
endforeach()
roff_path("${DOC_DIR_RELATIVE_FULL}" DOC_DIR)
file(READ "${MAN_PAGE_TEMPLATE}" page)
string(CONFIGURE "${page}" page @ONLY)
# A folder of the install's own: installs under two prefixes may run at once.
string(MD5 install_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(MAN_PAGE_STAGE "${MAN_PAGE_STAGE}/${install_key}")
file(MAKE_DIRECTORY "${MAN_PAGE_STAGE}")
file(WRITE "${MAN_PAGE_STAGE}/${MAN_PAGE_NAME}" "${page}")
execute_process(COMMAND "${GZIP}" -9 -n -f "${MAN_PAGE_STAGE}/${MAN_PAGE_NAME}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${MAN_PAGE_STAGE}/${MAN_PAGE_NAME}")
endif()
file(INSTALL DESTINATION "${MAN_DIR_RELATIVE_FULL}/man1" TYPE FILE
  FILES "${MAN_PAGE_STAGE}/${MAN_PAGE_NAME}.gz")
