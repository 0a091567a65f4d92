#!/usr/bin/env bash
# First the habits: every source as clang-format lays it out, and every
# commit subject since that check came in at most 72 characters. Then builds
# everything and runs every test; then the whole suite again, built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, failing on
# any report; the end-to-end tests then run the sanitized program), and the
# tests of the list read on several threads with ThreadSanitizer; then the
# program alone built with clang (build-clang/), so code only one of the two
# compilers takes is found; then each fuzz target for a short while
# (build-fuzz/, clang). Between the tests and the sanitizers, an install into
# a scratch prefix (as built and --strip, then uninstalled) and the Debian
# package (built, checked by lintian, installed, run, patched and sealed
# again, and removed). Every build treats a compiler warning as an error
# (KWARTEL_WERROR).
#
#   scripts/test.sh            # every pass
#   scripts/test.sh --quick    # the habits, the tests, the install and the package only
#
# KWARTEL_FUZZ_SECONDS sets the time per fuzz target (default 20).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=""
[ "${1:-}" = "--quick" ] && quick=1
jobs=$(nproc); ((jobs > 4)) && jobs=4

"$root/scripts/install-deps.sh" || { echo "test.sh: installing the packages failed"; exit 1; }

summary=()
failed=0
started=$SECONDS

build() {  # folder, cmake options... ($build_target: that target only; $build_type=default: no type given)
  local dir=$1; shift
  local type=-DCMAKE_BUILD_TYPE=${build_type:-RelWithDebInfo}
  [ "${build_type:-}" = default ] && type=""
  configure_and_build() {
    # The type that every build here has always had; CMake's default for an
    # install is Release.
    cmake -S "$root" -B "$dir" -G Ninja -DKWARTEL_WERROR=ON $type "$@" >/dev/null &&
      cmake --build "$dir" -j"$jobs" ${build_target:+--target "$build_target"}
  }
  # A cache from an older checkout can hold stale library choices: one retry
  # from a clean cache.
  configure_and_build "$@" || { echo "test.sh: retrying $dir from a clean cache"; rm -f "$dir/CMakeCache.txt"; configure_and_build "$@"; }
}

# Runs ctest in a build folder; sets $tally to "N tests" or the failure count.
run_tests() {
  local dir=$1 log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs") 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  tally=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 tests, \1 failed/p' "$log" | tail -1)
  rm -f "$log"
  return "$status"
}

pass() {  # name, command...
  local name=$1; shift
  local t0=$SECONDS
  echo "==== $name"
  if "$@"; then
    summary+=("$name: passed ($(describe) in $((SECONDS - t0))s)")
  else
    summary+=("$name: FAILED ($(describe))")
    failed=$((failed + 1))
  fi
}
tally=""
describe() { echo "${tally:-see above}"; }

# clang-format over every source git knows, changing nothing; and the commit
# subjects from the one that brought in this check on.
habits_pass() {
  local status=0 sources first long
  if ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    tally="no git checkout: skipped"
    return 0
  fi
  mapfile -t sources < <(git -C "$root" ls-files '*.cpp' '*.h')
  (cd "$root" && clang-format --dry-run -Werror "${sources[@]}") || { echo "test.sh: clang-format -i the files above"; status=1; }
  first=$(git -C "$root" log --reverse --format=%H -S'subject_limit=72' -- scripts/test.sh | head -1)
  if [ -n "$first" ]; then
    local subject_limit=72
    # Subjects that landed too long after the check came in; main's history
    # is never rewritten, so they are passed over by name.
    local landed_long="8f6ee20410e05b6e8daf8cf755d8f1df3eaee38b 08514ce990b012ba2d33bac76d094f89d66f8789"
    landed_long+=" b6bddb7ee09de6097d109ace661665e13cf966b7 36c025e2e7a3d6ae3c46c3bbb8711b8864bd5cba"
    landed_long+=" 728feb7ee4bd5d93a7672429ccdb9ee210c343d9 8850382c170f1fe42f1231480bb8647b22e9722f"
    long=$(git -C "$root" log --format='%H %s' "$first^!" "$first..HEAD" |
      awk -v n="$subject_limit" -v skip="$landed_long" 'BEGIN { split(skip, s, " "); for (i in s) known[s[i]] = 1 }
        !($1 in known) && length($0) - length($1) - 1 > n { print substr($0, length($1) + 2) }')
    [ -z "$long" ] || { echo "test.sh: commit subjects longer than $subject_limit characters:"; echo "$long"; status=1; }
  fi
  tally="${#sources[@]} sources formatted, commit subjects"
  return "$status"
}

tests_pass() { build "$root/build" -DKWARTEL_TESTS=ON && run_tests "$root/build"; }
sanitized_pass() {
  # Configured as a developer does by hand, without a build type, so that
  # the type a sanitized build then gets is built here too.
  build_type=default build "$root/build-asan" -DKWARTEL_SANITIZE=ON || return 1
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_tests "$root/build-asan"
}
# The tests of the list read on several threads, alone, built with
# ThreadSanitizer (build-tsan/): the rest of the suite runs on one thread.
thread_sanitized_pass() {
  build_target=kwartel_parallel_tests build "$root/build-tsan" -DKWARTEL_TESTS=ON -DKWARTEL_THREAD_SANITIZE=ON ||
    return 1
  local log status
  log=$(mktemp)
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$root/build-tsan/kwartel_parallel_tests" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  tally=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1 tests/p' "$log" | tail -1)
  grep -q 'WARNING: ThreadSanitizer' "$log" && status=1
  rm -f "$log"
  return "$status"
}
# The program alone (no tests) with clang, every warning an error.
clang_pass() {
  CC=clang CXX=clang++ build_target=kwartel build "$root/build-clang" -DKWARTEL_TESTS=OFF
}
fuzz_pass() {
  local log
  log=$(mktemp)
  KWARTEL_WERROR=ON "$root/fuzz/run.sh" "${KWARTEL_FUZZ_SECONDS:-20}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  tally=$(grep -c 'runs, .* no fault' "$log") && tally="$tally targets clean"
  rm -f "$log"
  return "$status"
}

# The bundled example converted by `program` into folder $2: the phone
# directory, the report and the CSV, each run's last screen, standard error
# and exit status, with the answers of the README.
convert_example() {  # program, folder
  local program=$1 out=$2 mode keys
  for mode in TELIX EXPORT CSV; do
    keys='020\nn\nnnnnnn'                             # the report's and the data's questions
    [ "$mode" = TELIX ] && keys='020\nnn\nnnnnnn\n\nnn\nn'  # the phone directory's
    mkdir -p "$out/$mode"
    cp "$root/examples/ZEB0101.LST" "$root/examples/PTTBASIS.DAT" "$out/$mode/"
    (cd "$out/$mode" && printf "$keys" | "$program" ${mode#TELIX} >screen.txt 2>errors.txt; echo "exit $?" >>screen.txt)
  done
}

# An installed program converts the example to the same files as the build.
same_as_build() {  # program, what it is
  local built installed status=0
  built=$(mktemp -d) installed=$(mktemp -d)
  convert_example "$root/build/kwartel" "$built"
  convert_example "$1" "$installed"
  [ -s "$built/TELIX/TELIX.FON" ] || { echo "the build made no TELIX.FON"; status=1; }
  diff -r "$built" "$installed" || { echo "$2 converts the example otherwise than the build"; status=1; }
  rm -rf "$built" "$installed"
  return "$status"
}

# Every file an install and the package put in place, under a prefix (an
# install adds the LICENSE, whose text the package's copyright file holds).
installed_files() {  # prefix
  local p=$1
  echo "$p/bin/kwartel" "$p/bin/kwartel-seal" "$p/share/man/man1/kwartel.1.gz" "$p/share/man/man1/kwartel-seal.1.gz" \
    "$p/share/doc/kwartel/copyright" "$p/share/doc/kwartel/changelog.gz" \
    "$p/share/doc/kwartel/examples/ZEB0101.LST" "$p/share/doc/kwartel/examples/PTTBASIS.DAT" \
    "$p/share/bash-completion/completions/kwartel"
}

# A program patched as packagers patch one (patchelf --set-rpath) is
# refused by its self-check until `seal` (kwartel-seal) seals it again; it
# then converts the example as the build does.
patched_and_sealed() {  # program, seal tool, what they are
  command -v patchelf >/dev/null || { echo "test.sh: no patchelf: the patch and the seal of $3 are skipped"; return 0; }
  local scratch status=0
  scratch=$(mktemp -d)
  cp "$1" "$scratch/kwartel"
  patchelf --set-rpath /opt/kwartel/lib "$scratch/kwartel" || { rm -rf "$scratch"; echo "patchelf failed"; return 1; }
  printf '\r\n' >"$scratch/ZEB1.LST"
  (cd "$scratch" && ./kwartel XYZ </dev/null >screen.txt 2>/dev/null)
  [ $? -eq 1 ] && grep -q "veranderd" "$scratch/screen.txt" || { echo "$3: the patched program was not refused"; status=1; }
  "$2" "$scratch/kwartel" || { echo "$3: $2 failed"; status=1; }
  same_as_build "$scratch/kwartel" "$3, patched and sealed again" || status=1
  rm -rf "$scratch"
  return "$status"
}

# The tags of lintian's informational and pedantic checks that the package
# still gets are explained in the documents.
lintian_pass() {  # package
  local log status=0 tag
  log=$(lintian -I -E --pedantic --fail-on error,warning "$1" 2>&1) || status=1
  # lintian warns of running as root, which CI does.
  log=$(grep -v '^running with root privileges' <<<"$log")
  [ -z "$log" ] || echo "$log"
  ((status == 0)) || echo "lintian found errors or warnings in the package"
  for tag in $(sed -n 's/^[IPX]: [^ ]*: \([a-z0-9-]*\).*/\1/p' <<<"$log" | sort -u); do
    grep -rqw -- "$tag" "$root/README.md" "$root/doc" || { echo "lintian's tag $tag is explained nowhere in the documents"; status=1; }
  done
  return "$status"
}

# Installed into a scratch prefix as built and with --strip: every file in
# place, the manual page as man shows it, the program (its seal intact, so
# it runs, stripped too) converting the example to the same files as the
# build; then the uninstall target leaves no file behind.
install_pass() {
  local prefix stage status=0 strip file left
  for strip in "" --strip; do
    prefix=$(mktemp -d)
    cmake --install "$root/build" --prefix "$prefix" $strip >/dev/null || status=1
    for file in $(installed_files "$prefix"); do [ -f "$file" ] || { echo "not installed ($strip): $file"; status=1; }; done
    cmp -s "$root/LICENSE" "$prefix/share/doc/kwartel/LICENSE" || { echo "not installed: the licence"; status=1; }
    if [ -n "$strip" ]; then
      for file in "$prefix/bin/kwartel" "$prefix/bin/kwartel-seal"; do
        readelf -S "$file" | grep -q '\.symtab' && { echo "--strip left the symbols in $file"; status=1; }
        readelf -S "$file" | grep -q '\.comment' && { echo "--strip left the .comment section in $file"; status=1; }
      done
    fi
    for file in kwartel kwartel-seal; do
      MANWIDTH=80 MANPAGER=cat man -l "$prefix/share/man/man1/$file.1.gz" | grep -q "EXIT STATUS" ||
        { echo "man -l cannot show the installed page of $file"; status=1; }
    done
    same_as_build "$prefix/bin/kwartel" "the program installed with cmake --install $strip" || status=1
    # A staged install in between (DESTDIR, as cpack makes one) is not the
    # one to remove. Its prefix is no real folder, so that an uninstall of
    # the wrong files cannot touch the machine's own.
    stage=$(mktemp -d)
    DESTDIR=$stage cmake --install "$root/build" --prefix /kwartel-staged >/dev/null || status=1
    cmake --build "$root/build" --target uninstall >/dev/null || { echo "the uninstall target failed"; status=1; }
    left=$(find "$prefix" -type f)
    [ -z "$left" ] || { echo "left after uninstall ($strip):"; echo "$left"; status=1; }
    [ -f "$stage/kwartel-staged/bin/kwartel" ] || { echo "the uninstall target removed the staged install"; status=1; }
    rm -rf "$prefix" "$stage"
  done
  tally="as built and --strip: files, man pages, same files as the build, uninstall after a staged install"
  return "$status"
}

# The Debian package from the tests' build: built by cpack, its version,
# maintainer and the dependencies dpkg-shlibdeps found, lintian's checks
# (when lintian is here), installed with dpkg -i, the installed program
# converting the example as the build does, and again once patched and
# sealed with the installed kwartel-seal, removed with dpkg -r. Installing
# needs root (or sudo); one run at a time on a machine.
package_pass() {
  local missing="" tool
  for tool in dpkg dpkg-deb dpkg-shlibdeps cpack; do command -v "$tool" >/dev/null || missing+=" $tool"; done
  if [ -n "$missing" ]; then
    echo "test.sh: the Debian package is skipped: no$missing here"
    tally="skipped: no$missing"
    return 0
  fi
  local sudo="" status=0 version deb
  version=$("$root/build/kwartel" --version | sed -n "1s/^kwartel //p")
  deb=$root/build/kwartel_${version}_$(dpkg --print-architecture).deb
  rm -f "$deb"
  local log
  log=$(cd "$root/build" && cpack -G DEB 2>&1) || { echo "$log"; echo "cpack -G DEB failed"; return 1; }
  [ -f "$deb" ] || { echo "no $deb"; return 1; }
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "the package's version is not $version"; status=1; }
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *libc6* && $depends == *libncursesw6* ]] || { echo "dependencies not found: '$depends'"; status=1; }
  # The description names every output that --help lists as an option word
  # of its own (the report, the editor and the off-line report aside).
  local description word
  description=$(dpkg-deb -f "$deb" Description)
  for word in $("$root/build/kwartel" --help | sed -n '/^Options/,/^$/s/^  \([A-Z][A-Z]*\) .*/\1/p'); do
    case $word in EDIT | EXPORT | OFFLINE) continue ;; esac
    grep -qi "\b$word\b" <<<"$description" || { echo "the package's description does not name $word"; status=1; }
  done
  # The maintainer the build was configured with, a name and an address.
  local maintainer
  maintainer=$(sed -n 's/^KWARTEL_MAINTAINER:STRING=//p' "$root/build/CMakeCache.txt")
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || { echo "the package's maintainer is not '$maintainer'"; status=1; }
  local contents
  contents=$(dpkg-deb -c "$deb")
  for file in $(installed_files ./usr); do
    grep -q " $file\$" <<<"$contents" || { echo "not in the package: $file"; status=1; }
  done
  # The packaged programs, stripped as Debian strips, without .comment.
  local unpacked
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  for file in kwartel kwartel-seal; do
    readelf -S "$unpacked/usr/bin/$file" | grep -q '\.comment' && { echo "the packaged $file has a .comment section"; status=1; }
  done
  rm -rf "$unpacked"
  local checked="built"
  if command -v lintian >/dev/null; then
    if lintian_pass "$deb"; then checked="built, lintian clean"; else status=1; fi
  else
    echo "test.sh: no lintian here: the package's checks are skipped"
  fi
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "test.sh: the package is built but not installed: neither root nor sudo"
      tally="built, version $version; not installed (no root)"
      return "$status"
    fi
  fi
  (
    flock 9
    if dpkg-query -W -f='${Status}' kwartel 2>/dev/null | grep -q "ok installed" || [ -e /usr/bin/kwartel ]; then
      echo "test.sh: a kwartel is installed on this machine already: the package is not installed over it"
      exit 2
    fi
    $sudo dpkg -i "$deb" >/dev/null || { echo "dpkg -i failed"; exit 1; }
    local result=0
    for file in $(installed_files /usr); do [ -f "$file" ] || { echo "not installed: $file"; result=1; }; done
    same_as_build /usr/bin/kwartel "the program of the package" || result=1
    MANWIDTH=80 MANPAGER=cat man kwartel-seal 2>/dev/null | grep -q "patchelf" || { echo "man kwartel-seal shows no page"; result=1; }
    patched_and_sealed /usr/bin/kwartel /usr/bin/kwartel-seal "the program of the package" || result=1
    $sudo dpkg -r kwartel >/dev/null || { echo "dpkg -r failed"; result=1; }
    for file in $(installed_files /usr); do [ ! -e "$file" ] || { echo "left after dpkg -r: $file"; result=1; }; done
    exit "$result"
  ) 9>/tmp/kwartel-package-test.lock
  case $? in
    0) tally="$(basename "$deb"): $checked, installed, same files as the build, patched and sealed, removed" ;;
    2) tally="built, version $version; not installed over the machine's own" ;;
    *) status=1 ;;
  esac
  return "$status"
}

pass "habits" habits_pass
tally=""; pass "tests" tests_pass
tally=""; pass "install" install_pass
tally=""; pass "package" package_pass
if [ -z "$quick" ]; then
  tally=""; pass "sanitizers" sanitized_pass
  tally=""; pass "thread sanitizer" thread_sanitized_pass
  tally=""; pass "clang build" clang_pass
  tally=""; pass "fuzz smoke" fuzz_pass
fi

echo "==== summary"
for line in "${summary[@]}"; do echo "  $line"; done
if ((failed)); then
  echo "test.sh: $failed of ${#summary[@]} passes FAILED after $((SECONDS - started))s"
  exit 1
fi
echo "test.sh: all ${#summary[@]} passes green in $((SECONDS - started))s"
