# What the scripts need from Debian's packages, and the installing of it;
# sourced by scripts/test, scripts/fuzz, scripts/windows and scripts/release.
# Each list names, per need, how to tell that it is here and the packages that
# bring it. install_needs installs the missing ones with apt-get, as root or
# through sudo when that works without a password; when it cannot (no
# apt-get, no root, apt-get failing), it stops the script at once with one
# line that names what is missing and the command that would install it.
#
#   source scripts/needs.sh
#   needs_windows                # notes what scripts/windows needs
#   install_needs scripts/windows

_need_checks=()    # a command that succeeds when the need is met
_need_packages=()  # the packages that meet it, space-separated

# need_command COMMAND PACKAGE...: COMMAND on the path.
need_command() {
  local command=$1
  shift
  _need_checks+=("command -v $command")
  _need_packages+=("$*")
}
# need_file PATH PACKAGE...: PATH exists (a glob matches).
need_file() {
  local path=$1
  shift
  _need_checks+=("compgen -G '$path'")
  _need_packages+=("$*")
}
# need_if FUNCTION PACKAGE...: FUNCTION succeeds.
need_if() {
  local check=$1
  shift
  _need_checks+=("$check")
  _need_packages+=("$*")
}
has_c_utf8() { locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; }

# The lists, one per script.
needs_common() {
  need_command cmake cmake
  need_command g++ g++
  need_command make make
  need_command git git
  need_command iconv libc-bin
  need_if has_c_utf8 locales
}
needs_test() {  # the builds, the suite, its end-to-end checks and the release's check
  needs_common
  need_command tmux tmux
  need_command faketime faketime
  need_command unzip unzip
  need_command perl perl
  need_command pgrep procps
  need_command clang-format clang-format
  need_command readelf binutils
  need_file /usr/include/gtest/gtest.h libgtest-dev
  need_file /usr/share/i18n/charmaps/SHIFT_JIS.gz locales  # a check makes a Shift_JIS locale
}
needs_fuzz() {  # clang and libFuzzer's runtime
  need_command clang++ clang
  need_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' libclang-rt-dev
}
needs_windows() {  # mingw-w64, wine, and the checks under wine
  needs_common
  need_command x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
  need_command wine wine64 wine
  need_file /usr/src/googletest/CMakeLists.txt googletest
  need_command faketime faketime
  need_command tmux tmux
  need_command perl perl
  need_command xxd xxd
  need_file /usr/bin/time time
}
needs_release() {  # the archives
  needs_common
  need_command bsdtar libarchive-tools
  need_command x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
  need_file /usr/src/googletest/CMakeLists.txt googletest  # build/windows has the tests
}

# The packages of the needs not met, once each, in order.
_missing_packages() {
  local i seen=" " package
  for i in "${!_need_checks[@]}"; do
    eval "${_need_checks[$i]}" >/dev/null 2>&1 && continue
    for package in ${_need_packages[$i]}; do
      [[ "$seen" == *" $package "* ]] && continue
      seen+="$package "
      printf '%s ' "$package"
    done
  done
}

# install_needs NAME: installs what the noted needs lack, or stops the script
# (NAME is the script's name, for its one line).
install_needs() {
  local name=$1 missing as=() log how
  missing=$(_missing_packages)
  missing=${missing% }
  if [ -z "$missing" ]; then
    _need_checks=() _need_packages=()
    return 0
  fi
  how="apt-get install $missing"
  [ "$(id -u)" = 0 ] || how="sudo $how"
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "$name: missing $missing (Debian packages); on Debian or Ubuntu: $how" >&2
    exit 1
  fi
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      as=(sudo -n)
    else
      echo "$name: missing $missing; not root, and no sudo without a password: $how" >&2
      exit 1
    fi
  fi
  echo "$name: installing $missing"
  log=$(mktemp)
  if ! { "${as[@]}" apt-get update -qq &&
    "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing; } >"$log" 2>&1; then
    echo "$name: could not install $missing ($(grep -m 1 -E '^E:' "$log" || tail -n 1 "$log")): $how" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  missing=$(_missing_packages)
  _need_checks=() _need_packages=()
  if [ -n "$missing" ]; then
    echo "$name: installed, yet still missing what ${missing% } brings: $how" >&2
    exit 1
  fi
}
