# Fails when the code of a DOS program holds an x87 (or SSE) instruction: the
# programs must run on a 386 without a math coprocessor.
execute_process(COMMAND ${OBJDUMP} -d -m i8086 --no-show-raw-insn ${ELF}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${ELF}")
endif()
string(REGEX MATCHALL "\t(f[a-rt-z0-9][a-z0-9]*|fs[a-z0-9]+|wait)[ \t\n][^\n]*|\t[a-z]+[ \t][^\n]*%xmm[^\n]*" hits "${listing}")
if(hits)
  list(JOIN hits "\n" text)
  message(FATAL_ERROR "${ELF} holds instructions a 386 without a coprocessor lacks:\n${text}")
endif()
string(LENGTH "${listing}" size)
if(size LESS 200)
  message(FATAL_ERROR "no code found in ${ELF}")
endif()
