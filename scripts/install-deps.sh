#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the sanitizer and fuzz
# builds, the manual page check, the package and the benchmark need, when
# missing.
#
#   scripts/install-deps.sh           # everything (scripts/test.sh)
#   scripts/install-deps.sh --build   # only what building the program needs
set -euo pipefail
build_packages=(
  cmake ninja-build g++ pkg-config      # the build
  libncurses-dev                        # the terminal
)
packages=(
  "${build_packages[@]}"
  libgtest-dev googletest               # the tests
  clang                                 # the clang build and the fuzz build (libFuzzer)
  clang-format                          # the layout check
  tmux                                  # the tests and the benchmark in a real terminal
  ncurses-term                          # more terminal types for the terminal tests
  groff man-db                          # the manual page check
  time gawk python3                     # the benchmark
  binutils file dpkg-dev                # strip, and the Debian package (cpack, dpkg-shlibdeps)
  lintian                               # Debian's checks of the package
  patchelf                              # a packager's patch of the program, sealed again
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install() {
  local missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if [ -z "$updated" ]; then $sudo apt-get update -qq; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
if [ "${1:-}" = "--build" ]; then
  install "${build_packages[@]}"
  exit 0
fi
install "${packages[@]}"

# The runtimes of libFuzzer and the sanitizers for clang live in a package
# named after clang's major version (libclang-rt-14-dev on Debian 12).
major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
if [ -n "$major" ] && ! installed "libclang-rt-$major-dev"; then
  # apt-cache knows only what the last update listed.
  if [ -z "$updated" ]; then $sudo apt-get update -qq; updated=1; fi
  if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
    install "libclang-rt-$major-dev"
  fi
fi
