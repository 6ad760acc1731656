# What a user gets (docs/packages.md): the install of the Linux programs
# with their manual pages, its .deb, and a zip laid out as DOS packages are.
# One CPack run makes both through components: "linux" is the install;
# "deb" (lintian's overrides) and "dos" are left out of it
# (EXCLUDE_FROM_ALL), and cpack_generators.cmake gives each generator its
# part. The project's version reaches every text from here.

include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/roff.cmake)

set(PACKAGE_MAINTAINER "the clockpush and logsift developers <netclock@example.org>"
  CACHE STRING "The Debian package's maintainer and the changelog's author")
set(PACKAGE_HOME "https://netclock.example.org/"
  CACHE STRING "Where the project's releases are published (the .LSM's primary and original site)")
set(PACKAGE_MIRROR "https://mirror.example.org/netclock/"
  CACHE STRING "A second place that carries the releases (the .LSM's alternate site)")

find_program(GZIP gzip REQUIRED)
find_program(DPKG dpkg)

set(pkg_sources ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${PROJECT_BINARY_DIR}/packaging)

# The release's day, as YYYY-MM-DD: the date of the changelog's latest
# entry, so that every build of a release names the same day.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pkg_sources}/changelog.in)
file(STRINGS ${pkg_sources}/changelog.in release_trailers REGEX "^ -- ")
list(GET release_trailers 0 release_trailer)
if(NOT release_trailer MATCHES ",  ?([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog.in: no date in its latest entry's last line: ${release_trailer}")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
if(release_month LESS 0)
  message(FATAL_ERROR "packaging/changelog.in: no month ${CMAKE_MATCH_2}")
endif()
math(EXPR release_month "${release_month} + 1")
math(EXPR release_day "${release_day}")
foreach(part release_day release_month)
  if(${part} LESS 10)
    set(${part} 0${${part}})
  endif()
endforeach()
set(RELEASE_DATE ${release_year}-${release_month}-${release_day})

# dos_text(IN OUT [TEMPLATE]): a text for DOS, with CR LF line ends; a
# template has its @VARIABLES@ replaced. A change to IN configures again.
function(dos_text in out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
  file(READ ${in} text)
  if(ARGN STREQUAL "TEMPLATE")
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
endfunction()

# gzipped(IN OUT TARGET): OUT, IN compressed at build time as Debian wants
# it (best compression, no name or time stamp inside), made by TARGET.
function(gzipped in out target)
  add_custom_command(OUTPUT ${out}
    COMMAND ${GZIP} -9 -n -c ${in} > ${out}
    DEPENDS ${in}
    COMMENT "Compressing ${out}")
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# --- The install: the Linux programs, their manual pages, the documents the
# Debian package needs (copyright, changelog) and the examples. `cmake
# --install` and the .deb install exactly this.

install(TARGETS clockpush logsift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT linux)

# The manual pages name the folder of the examples, which is the prefix's:
# the page in the build (`man -l build/packaging/clockpush.1`) names the
# configured one, and the install writes each page again for the prefix it
# installs under (`cmake --install --prefix`, the .deb's /usr).
foreach(page clockpush logsift)
  set(DOC_DIR "@DOC_DIR@")
  configure_file(${pkg_sources}/${page}.1.in ${pkg_out}/${page}.1.template @ONLY)
  roff_path("${CMAKE_INSTALL_FULL_DOCDIR}" DOC_DIR)
  configure_file(${pkg_sources}/${page}.1.in ${pkg_out}/${page}.1 @ONLY)
  install(CODE "
    set(MAN_PAGE_TEMPLATE \"${pkg_out}/${page}.1.template\")
    set(MAN_PAGE_NAME ${page}.1)
    set(MAN_PAGE_STAGE \"${pkg_out}/install\")
    set(DOC_DIR_RELATIVE \"${CMAKE_INSTALL_DOCDIR}\")
    set(MAN_DIR_RELATIVE \"${CMAKE_INSTALL_MANDIR}\")
    set(GZIP \"${GZIP}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/install_man_page.cmake\")" COMPONENT linux)
endforeach()

# Debian's copyright file holds the licence as an indented paragraph, an
# empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(LICENSE_PARAGRAPH "")
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND LICENSE_PARAGRAPH " ${line}\n")
endforeach()
string(STRIP "${LICENSE_PARAGRAPH}" LICENSE_PARAGRAPH)
set(LICENSE_PARAGRAPH " ${LICENSE_PARAGRAPH}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
# The years and the holders, as the licence states them, for the texts
# that repeat them (copyright, README.TXT).
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright \\(c\\) ")
if(NOT copyright_line MATCHES "^Copyright \\(c\\) (.+)$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEARS HOLDERS\"")
endif()
set(COPYRIGHT_NOTICE ${CMAKE_MATCH_1})
configure_file(${pkg_sources}/copyright.in ${pkg_out}/copyright @ONLY)
configure_file(${pkg_sources}/changelog.in ${pkg_out}/changelog @ONLY)
gzipped(${pkg_out}/changelog ${pkg_out}/changelog.gz debian_changelog)
install(FILES ${pkg_out}/copyright ${pkg_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT linux)
# Lintian's overrides mean something only to a Debian package: the .deb
# alone installs them (its own component, "deb", left out of `cmake --install`).
install(FILES ${pkg_sources}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ${PROJECT_NAME} COMPONENT deb EXCLUDE_FROM_ALL)

# The examples, for a user to try the programs on. A run writes to the
# workstation file it is given, so the manual pages have them copied first.
set(examples ${PROJECT_SOURCE_DIR}/examples)
install(FILES ${examples}/workstation.netsim ${examples}/server-ahead.netsim ${examples}/logsift.netsim
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT linux)
install(FILES ${examples}/SYSTEM/SYS$LOG.ERR DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/SYSTEM COMPONENT linux)

# --- The source as a release carries it: every file of the tree but git's
# own and the build folders. The zip's SOURCES.ZIP and the tarball hold
# these files.

set(source_ignore "/\\.git$" "/\\.git/" "/build/" "/build-[^/]*/" "/_CPack_Packages/")
# A build folder of another name inside the tree stays out too.
string(FIND "${PROJECT_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" binary_in_source)
if(binary_in_source EQUAL 0 AND NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" binary_pattern "${PROJECT_BINARY_DIR}")
  list(APPEND source_ignore "^${binary_pattern}/")
endif()

# source_files(OUT): the tree's files, relative to its top, sorted. Build
# folders are left out before their files are looked at, so that a tree
# full of builds is quick to list.
function(source_files out)
  set(kept "")
  file(GLOB entries LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    set(files ${entry})
    if(IS_DIRECTORY ${entry})
      set(files "")
      foreach(pattern IN LISTS source_ignore)
        if("${entry}/" MATCHES "${pattern}")
          set(entry "")
          break()
        endif()
      endforeach()
      if(entry)
        file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${entry}/*)
      endif()
    endif()
    foreach(file IN LISTS files)
      foreach(pattern IN LISTS source_ignore)
        if(file MATCHES "${pattern}")
          set(file "")
          break()
        endif()
      endforeach()
      if(file)
        file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR} ${file})
        list(APPEND kept ${file})
      endif()
    endforeach()
  endforeach()
  list(SORT kept)
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# --- The DOS zip's files, only by the package (EXCLUDE_FROM_ALL).

set(DOS_ZIP_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-dos)
if(BUILD_DOS)
  set(dos_tree ${pkg_out}/dos)
  dos_text(${pkg_sources}/README.TXT.in ${dos_tree}/README.TXT TEMPLATE)
  dos_text(${pkg_sources}/NETCLOCK.LSM.in ${dos_tree}/NETCLOCK.LSM TEMPLATE)
  dos_text(${PROJECT_SOURCE_DIR}/LICENSE ${dos_tree}/LICENSE.TXT)
  # The examples under 8.3 names. A workstation file takes its keys from
  # the Linux example and its comments from a template of its own, which
  # tells NETSIM.COM's way (load, /D, /U; the file never changes). The log
  # is a server's own file and goes in byte for byte.
  foreach(example workstation:WORKSTN server-ahead:SRVAHEAD)
    string(REPLACE ":" ";" example ${example})
    list(GET example 0 linux_name)
    list(GET example 1 dos_name)
    set(linux_file ${PROJECT_SOURCE_DIR}/examples/${linux_name}.netsim)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${linux_file})
    file(STRINGS ${linux_file} key_lines REGEX "^[ \t]*[^# \t]")
    list(JOIN key_lines "\n" EXAMPLE_KEYS)
    dos_text(${pkg_sources}/${dos_name}.NET.in ${dos_tree}/${dos_name}.NET TEMPLATE)
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/examples/SYSTEM/SYS$LOG.ERR ${dos_tree}/SYS$LOG.ERR COPYONLY)

  # The source, as DOS packages carry theirs: a zip of the tree, every file
  # dated the release's day (a zip holds local times: UTC's) rather than the
  # day it was checked out.
  source_files(dos_sources)
  add_custom_command(OUTPUT ${dos_tree}/SOURCES.ZIP
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
            ${CMAKE_COMMAND} -E tar cf ${dos_tree}/SOURCES.ZIP --format=zip
            "--mtime=${RELEASE_DATE} 00:00:00 UTC" -- ${dos_sources}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${dos_sources}
    COMMENT "Zipping the source into SOURCES.ZIP"
    VERBATIM)
  add_custom_target(dos_source_zip ALL DEPENDS ${dos_tree}/SOURCES.ZIP)

  set(dos_install COMPONENT dos EXCLUDE_FROM_ALL)
  foreach(program CLOCKPSH LOGSIFT NETSIM)
    install(FILES ${PROJECT_BINARY_DIR}/dos/${program}.COM DESTINATION BIN ${dos_install})
  endforeach()
  install(FILES ${dos_tree}/NETCLOCK.LSM DESTINATION APPINFO ${dos_install})
  install(FILES ${dos_tree}/README.TXT ${dos_tree}/LICENSE.TXT DESTINATION DOC/NETCLOCK ${dos_install})
  install(FILES ${dos_tree}/WORKSTN.NET ${dos_tree}/SRVAHEAD.NET
    DESTINATION DOC/NETCLOCK/EXAMPLES ${dos_install})
  install(FILES ${dos_tree}/SYS$LOG.ERR DESTINATION DOC/NETCLOCK/EXAMPLES/SYSTEM ${dos_install})
  install(FILES ${dos_tree}/SOURCES.ZIP DESTINATION SOURCE/NETCLOCK ${dos_install})
endif()

# --- CPack.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the clockpush and logsift developers")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set a NetWare server's clock from the PC's, list its time changes")
set(CPACK_PACKAGE_DESCRIPTION
"clockpush sets the NetWare file server's date and time from the PC's DOS
clock through the NetWare shell and prints a table of both clocks; logsift
lists the time changes in the server's error log SYS$LOG.ERR. On Linux both
run on a simulated DOS workstation that a text file describes (the NETSIM
variable), to try them and to test them. The DOS programs themselves come
in a zip of their own.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generators.cmake)

# The .deb installs the ordinary install and the deb component beside it.
set(CPACK_DEB_INSTALL_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};linux;/;${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")

set(CPACK_GENERATOR DEB)
if(BUILD_DOS)
  list(APPEND CPACK_GENERATOR ZIP)
endif()

set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(deb_arch amd64)
if(DPKG)
  execute_process(COMMAND ${DPKG} --print-architecture
    OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(DEB_FILE_NAME ${PROJECT_NAME}_${PROJECT_VERSION}_${deb_arch}.deb)
set(CPACK_DEBIAN_FILE_NAME ${DEB_FILE_NAME})

set(CPACK_ARCHIVE_DOS_FILE_NAME ${DOS_ZIP_NAME})

# `cmake --build build --target package_source`: the source tree as a
# tarball, of the same files as the DOS zip's SOURCES.ZIP.
set(SOURCE_PACKAGE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-src)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${SOURCE_PACKAGE_NAME})
# Escaped once more: CPack reads the patterns back from the file it writes.
set(CPACK_SOURCE_IGNORE_FILES "")
foreach(pattern IN LISTS source_ignore)
  string(REPLACE "\\" "\\\\" pattern "${pattern}")
  list(APPEND CPACK_SOURCE_IGNORE_FILES "${pattern}")
endforeach()

include(CPack)
