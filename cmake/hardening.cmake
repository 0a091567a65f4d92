# The hardening Debian builds its packages with (dpkg-buildflags): stack
# protector, the checked variants of the string and memory functions,
# position-independent code and the relocations read-only after start-up.
# Every build that may be installed gets it; the sanitized and fuzz builds
# do not: the sanitizers check the same calls themselves and stand in the
# checked variants' way, and the fuzz build is never installed.
include(CheckPIESupported)

option(KWARTEL_HARDEN "Build with the hardening of Debian's packages (not with the sanitizers)" ON)

function(kwartel_harden)
  if(NOT KWARTEL_HARDEN)
    message(STATUS "Hardening: off (KWARTEL_HARDEN)")
    return()
  endif()
  if(KWARTEL_SANITIZE OR KWARTEL_THREAD_SANITIZE OR KWARTEL_FUZZ)
    message(STATUS "Hardening: off (a sanitized or fuzz build)")
    return()
  endif()
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
  add_compile_options(-fstack-protector-strong)
  # The checked functions need the optimiser (glibc warns without it, and
  # -Werror stops on that): the optimised build types only. A level the
  # builder set in the flags (dpkg-buildflags sets one) is kept; otherwise
  # the compiler's own default, if any, gives way to level 2.
  if(NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(-Wl,-z,relro,-z,now)
  message(STATUS "Hardening: -fstack-protector-strong, -D_FORTIFY_SOURCE=2 (optimised builds), PIE, -z relro -z now")
endfunction()
