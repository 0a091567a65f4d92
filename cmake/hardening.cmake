# The hardening Debian builds its packages with (dpkg-buildflags): stack
# protector, the checked variants of the string and memory functions,
# position-independent code and the relocations read-only after start-up.
# It goes to what is installed, the programs and the libraries of the
# layers they are linked from; the test programs are not installed. The
# sanitized and fuzz builds get none: the sanitizers check the same calls
# themselves and stand in the checked variants' way, and the fuzz build is
# never installed.
option(KWARTEL_HARDEN "Build with the hardening of Debian's packages (not with the sanitizers)" ON)

set(kwartel_hardened OFF)
if(NOT KWARTEL_HARDEN)
  message(STATUS "Hardening: off (KWARTEL_HARDEN)")
elseif(KWARTEL_SANITIZE OR KWARTEL_THREAD_SANITIZE OR KWARTEL_FUZZ)
  message(STATUS "Hardening: off (a sanitized or fuzz build)")
else()
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(kwartel_hardened ON)
  message(STATUS "Hardening: -fstack-protector-strong, -D_FORTIFY_SOURCE=2 (optimised builds), PIE, -z relro -z now")
endif()

# kwartel_harden(TARGET...): the compile options to each, and the link
# options to each program among them.
function(kwartel_harden)
  if(NOT kwartel_hardened)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    # The checked functions need the optimiser (glibc warns without it, and
    # -Werror stops on that): the optimised build types only. A level the
    # builder set in the flags (dpkg-buildflags sets one) is kept;
    # otherwise the compiler's own default, if any, gives way to level 2.
    if(NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
      target_compile_options(${target} PRIVATE
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
    endif()
  endforeach()
endfunction()
