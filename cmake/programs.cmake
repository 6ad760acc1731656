# Every program is built three ways from one set of sources: for Linux, for
# the scripted fake that unit tests link, and as a DOS .COM file.

include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)

# The Linux programs and their platform are hardened as Debian builds its
# packages: fortified calls into the C library, a stack protector, and a
# relocation table made read-only before the program runs (relro,
# bind-now). Not under the sanitizers, which check those calls themselves.
set(HARDENING_FLAGS "")
set(HARDENING_LINK_FLAGS "")
if(NOT SANITIZE)
  set(HARDENING_FLAGS "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong -Wformat -Werror=format-security)
  set(HARDENING_LINK_FLAGS LINKER:-z,relro LINKER:-z,now)
endif()

# Real-mode code has no vector registers, so data and the stack keep only
# the alignment that 32-bit words want (-malign-data=abi,
# -mpreferred-stack-boundary=2), and no frame pointer: smaller programs.
set(DOS_CXX_FLAGS ${FREESTANDING_FLAGS}
  -m16 -march=i386 -Os -nostdlib -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables
  -fno-unwind-tables -mgeneral-regs-only -fno-threadsafe-statics
  -fno-use-cxa-atexit -ffunction-sections -fdata-sections
  -fno-tree-loop-distribute-patterns -malign-data=abi -mpreferred-stack-boundary=2 -fomit-frame-pointer)
set(DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/platform/dos/com.ld)

# The few sources that hold a DOS program's loops over every byte are
# compiled for speed there, the rest for size.
set(DOS_FAST_FLAGS -O2)

# add_program(NAME COM_NAME [STACK BYTES] SOURCES ... [DOS_FAST_SOURCES ...])
#   NAME          the Linux program, and NAME_fake: objects for unit tests
#   COM_NAME.COM  the DOS program (when BUILD_DOS), with STACK as add_com
#   DOS_FAST_SOURCES  those of SOURCES built with DOS_FAST_FLAGS in the .COM file
#   LINUX_SOURCES     the Linux program's own (its answer to --help and --version)
function(add_program name com_name)
  cmake_parse_arguments(P "" "STACK;MEMORY_EXIT" "SOURCES;DOS_SOURCES;LINUX_SOURCES;LINUX_LIBS;DOS_FAST_SOURCES" ${ARGN})
  if(P_DOS_FAST_SOURCES)
    set_source_files_properties(${P_DOS_FAST_SOURCES} PROPERTIES
      COMPILE_OPTIONS "$<$<BOOL:$<TARGET_PROPERTY:DOS_TARGET>>:${DOS_FAST_FLAGS}>")
  endif()
  set(here ${CMAKE_CURRENT_SOURCE_DIR})

  add_library(${name}_fake OBJECT ${P_SOURCES} ${SEAM_SOURCES})
  target_compile_options(${name}_fake PRIVATE ${FREESTANDING_FLAGS})
  target_include_directories(${name}_fake PUBLIC ${here})
  build_for_platform(${name}_fake PUBLIC fake)

  add_executable(${name} ${P_SOURCES} ${P_LINUX_SOURCES} ${SEAM_SOURCES})
  target_compile_options(${name} PRIVATE ${FREESTANDING_FLAGS} ${HARDENING_FLAGS})
  target_link_options(${name} PRIVATE ${HARDENING_LINK_FLAGS})
  target_include_directories(${name} PRIVATE ${here})
  build_for_platform(${name} PRIVATE linux)
  target_link_libraries(${name} PRIVATE platform_linux_entry ${P_LINUX_LIBS})
  # The .comment section holds only the compilers' names and versions, of
  # no use in a program; Debian's packages leave it out.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${name}>)

  if(BUILD_DOS)
    set(com_options NAME ${name})
    if(P_STACK)
      list(APPEND com_options STACK ${P_STACK})
    endif()
    if(P_MEMORY_EXIT)
      list(APPEND com_options MEMORY_EXIT ${P_MEMORY_EXIT})
    endif()
    add_com(${com_name} ${com_options} SOURCES ${P_SOURCES} ${P_DOS_SOURCES})
  endif()
endfunction()

# add_com(COM_NAME [STACK BYTES] [NAME NAME] [MEMORY_EXIT CODE] SOURCES ...):
# a tiny-model .COM file from freestanding sources and the DOS platform.
# STACK: the bytes of stack the program needs above its image and
# uninitialised data (2048 when not given); the start-up refuses a smaller
# memory block and gives back the rest of a larger one. It then says
# "NAME: not enough memory (error 8)" (COM_NAME when not given) and ends
# with MEMORY_EXIT (1 when not given).
function(add_com com_name)
  cmake_parse_arguments(C "" "STACK;NAME;MEMORY_EXIT" "SOURCES" ${ARGN})
  if(NOT C_STACK)
    set(C_STACK 2048)
  endif()
  if(NOT C_NAME)
    set(C_NAME ${com_name})
  endif()
  if(NOT C_MEMORY_EXIT)
    set(C_MEMORY_EXIT 1)
  endif()
  set(named ${CMAKE_BINARY_DIR}/dos/${com_name}_memory.S)
  file(CONFIGURE OUTPUT ${named} CONTENT [[
# The start-up's memory line for @com_name@ (platform/dos/start.S), made by add_com.
    .section .rodata.memory_name,"a"
    .globl memory_name, memory_name_length, memory_exit_code
memory_name:
    .ascii "@C_NAME@"
    .set memory_name_length, . - memory_name
    .set memory_exit_code, @C_MEMORY_EXIT@
    .section .note.GNU-stack,"",@progbits
]] @ONLY)
  set(objs ${com_name}_dos_objs)
  add_library(${objs} OBJECT ${C_SOURCES} ${SEAM_SOURCES} ${named})
  target_compile_options(${objs} PRIVATE ${DOS_CXX_FLAGS})
  set_target_properties(${objs} PROPERTIES DOS_TARGET ON)
  target_include_directories(${objs} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  build_for_platform(${objs} PRIVATE dos)
  set(out ${CMAKE_BINARY_DIR}/dos/${com_name}.COM)
  add_custom_command(OUTPUT ${out} ${out}.elf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dos
    COMMAND ${CMAKE_LINKER} -m elf_i386 -T ${DOS_LINKER_SCRIPT} --gc-sections --no-warn-rwx-segments
            --defsym=__stack_size=${C_STACK} -Map=${out}.map -o ${out}.elf
            $<TARGET_OBJECTS:platform_dos> $<TARGET_OBJECTS:${objs}>
    COMMAND ${CMAKE_OBJCOPY} -O binary ${out}.elf ${out}
    DEPENDS ${objs} platform_dos ${DOS_LINKER_SCRIPT} $<TARGET_OBJECTS:${objs}>
            $<TARGET_OBJECTS:platform_dos>
    COMMAND_EXPAND_LISTS
    COMMENT "Linking ${com_name}.COM")
  add_custom_target(${com_name}_com ALL DEPENDS ${out})
  set_property(GLOBAL APPEND PROPERTY DOS_PROGRAMS ${com_name})
endfunction()
