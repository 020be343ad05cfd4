# Run as a script (-P): every program in PROGRAMS holds the wide forms of its
# loops (instructions on 256- and 512-bit registers, read from OBJDUMP -d),
# and none of them moves a wide register to or from the stack with an
# aligned move. A 64-bit Windows program's stack is only 16-byte aligned and
# GCC cannot realign it there, so such a move would fault on half the calls;
# spilled wide vectors must go through unaligned moves. WORK holds the
# disassembly.
cmake_policy(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(program IN LISTS PROGRAMS)
  get_filename_component(shown ${program} NAME)
  set(listing ${WORK}/${shown}.s)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${program} RESULT_VARIABLE status OUTPUT_FILE ${listing}
                  ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    list(APPEND failures "${shown}: objdump failed: ${error}")
    continue()
  endif()
  file(STRINGS ${listing} wide REGEX "%[yz]mm[0-9]")
  set(counts "")
  foreach(register y z)
    set(matching ${wide})
    list(FILTER matching INCLUDE REGEX "%${register}mm[0-9]")
    list(LENGTH matching count)
    string(APPEND counts " ${count} on ${register}mm")
    if(count EQUAL 0)
      list(APPEND failures "${shown} has no loops on ${register}mm registers: only the baseline forms were built")
    endif()
  endforeach()
  set(aligned ${wide})
  list(FILTER aligned INCLUDE REGEX "\tvmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq) .*\\(%rsp")
  foreach(line IN LISTS aligned)
    list(APPEND failures "${shown}: an aligned wide move on the stack: ${line}")
  endforeach()
  message(STATUS "${shown}:${counts}")
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "wide loops missing or unsafe on Windows' stack:\n  ${text}")
endif()
