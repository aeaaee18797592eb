#!/usr/bin/env bash
# The release as a player gets it (scripts/release makes it). Arguments: the
# folder of the archives (dist/), the build tree's battle program to compare
# with. WINEPREFIX may name a wine prefix made already (build/wineprefix).
#   - each archive holds exactly the entries listed below, in the byte order
#     of their names, with owner 0/0, mode 0755 for folders and programs and
#     0644 for the rest, all at the time of the commit;
#   - every text file in its encoding and line ends: the data files and the
#     pictures as in the source, the guides as docs/あそびかた.txt (for
#     Windows with CR LF, and a Shift_JIS copy of that), the LICENSE as in
#     the source (for Windows with CR LF);
#   - the programs stripped and needing no library beyond the system's;
#   - unpacked into an empty folder elsewhere and run from there, with
#     nothing of the build tree on the path: the Linux battle, piped at a
#     fixed clock, sends the very bytes of the build tree's; the field
#     without a terminal ends with status 2; the Windows battle.exe under
#     wine sends those bytes less the escape sequences and added wraps;
#   - packed again from a copy of the unpacked files with other times,
#     modes, owners and order of creation, each archive comes out the same.
set -u
dist=$(realpath "$1")
posix=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
time=$(git -C "$top" log -1 --format=%ct)
linux=chess-battle-$version-linux-x86_64
windows=chess-battle-$version-win64
export LC_ALL=C.UTF-8 TZ=UTC WINEDEBUG=-all
work=$(realpath "$(mktemp -d)")
wine_started=0
cleanup() {
  [ "$wine_started" = 1 ] && wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
bad() {
  echo "$*"
  fail=1
}

# The entries of each archive, after its folder's name, and what each is.
data_before="AbsoluteObedience.txt BigRevolveSword.txt Bishop_Status_Info.txt Flame.txt
HellFlame.txt Hero_Status_Info.txt King_Status_Info.txt Knight_Status_Info.txt"
data_after="Pawn_Status_Info.txt Queen_Status_Info.txt Rook_Status_Info.txt SwordCut.txt"
entries() {  # system: lines of "entry kind"
  echo "/ folder"
  for name in $data_before; do echo "/$name data"; done
  if [ "$1" = linux ]; then echo "/LICENSE license"; else echo "/LICENSE license_crlf"; fi
  for name in $data_after; do echo "/$name data"; done
  if [ "$1" = linux ]; then
    printf '%s\n' "/battle elf" "/field elf"
  else
    printf '%s\n' "/battle.exe pe" "/field.exe pe"
  fi
  printf '%s\n' "/field_map.txt data" "/pictures/ folder" "/pictures/battle.svg svg" \
    "/pictures/field.svg svg"
  if [ "$1" = linux ]; then
    echo "/あそびかた.txt guide"
  else
    printf '%s\n' "/あそびかた.txt guide_crlf" "/あそびかた_ShiftJIS.txt guide_sjis"
  fi
}

# Line ends: lf, no CR at all; crlf, every line break a CR LF and no other CR.
line_ends() {  # file: lf, crlf or mixed
  local crs lfs crlfs
  crs=$(tr -cd '\r' <"$1" | wc -c)
  lfs=$(tr -cd '\n' <"$1" | wc -c)
  crlfs=$(grep -c $'\r$' "$1")
  if [ "$crs" = 0 ]; then
    echo lf
  elif [ "$crs" = "$lfs" ] && [ "$crlfs" = "$lfs" ]; then
    echo crlf
  else
    echo mixed
  fi
}
ends_with_break() { [ -s "$1" ] && [ -z "$(tail -c 1 "$1" | tr -d '\n')" ]; }
has_bom() { [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')" = efbbbf ]; }
is_utf8() { iconv -f UTF-8 -t UTF-16LE "$1" >/dev/null 2>&1; }
is_sjis() { iconv -f CP932 -t UTF-16LE "$1" >/dev/null 2>&1; }

check_file() {  # path in the unpacked folder, kind, its name in the archive
  local file=$1 kind=$2 name=$3 guide="$top/docs/あそびかた.txt"
  case $kind in
    data)
      cmp -s "$file" "$top/gamedata/${name##*/}" || bad "$name: not the shipped data file"
      is_sjis "$file" || bad "$name: not Shift_JIS"
      [ "$(line_ends "$file")" = lf ] || bad "$name: line ends other than LF"
      ;;
    svg)
      cmp -s "$file" "$top/docs/pictures/${name##*/}" || bad "$name: not the committed picture"
      is_utf8 "$file" && ! has_bom "$file" || bad "$name: not UTF-8 without a byte order mark"
      [ "$(line_ends "$file")" = lf ] && ends_with_break "$file" || bad "$name: not LF lines"
      ;;
    guide)
      cmp -s "$file" "$guide" || bad "$name: not docs/あそびかた.txt"
      is_utf8 "$file" && ! has_bom "$file" || bad "$name: not UTF-8 without a byte order mark"
      [ "$(line_ends "$file")" = lf ] && ends_with_break "$file" || bad "$name: not LF lines"
      ;;
    license)
      cmp -s "$file" "$top/LICENSE" || bad "$name: not the LICENSE"
      [ "$(line_ends "$file")" = lf ] && ends_with_break "$file" || bad "$name: not LF lines"
      ;;
    license_crlf)
      sed 's/\r$//' "$file" | cmp -s - "$top/LICENSE" || bad "$name: not the LICENSE"
      [ "$(line_ends "$file")" = crlf ] && ends_with_break "$file" || bad "$name: not CR LF lines"
      ;;
    guide_crlf)
      sed 's/\r$//' "$file" | cmp -s - "$guide" || bad "$name: not docs/あそびかた.txt"
      is_utf8 "$file" && ! has_bom "$file" || bad "$name: not UTF-8 without a byte order mark"
      [ "$(line_ends "$file")" = crlf ] && ends_with_break "$file" || bad "$name: not CR LF lines"
      ;;
    guide_sjis)
      iconv -f CP932 -t UTF-8 "$file" | cmp -s - "${file%_ShiftJIS.txt}.txt" ||
        bad "$name: not the guide in Shift_JIS"
      is_sjis "$file" || bad "$name: not Shift_JIS"
      [ "$(line_ends "$file")" = crlf ] && ends_with_break "$file" || bad "$name: not CR LF lines"
      ;;
    elf)
      readelf -S "$file" | grep -qF .symtab && bad "$name: not stripped"
      # What the loader maps for it: the C library and its loader only.
      local libs lib
      libs=$(ldd "$file" | awk '{ sub(".*/", "", $1); print $1 }')
      for lib in $libs; do
        case $lib in
          linux-vdso.so.1 | libc.so.6 | libm.so.6 | ld-linux-x86-64.so.2) ;;
          *) bad "$name: needs $lib: $(ldd "$file" | tr '\n' ' ')" ;;
        esac
      done
      readelf -d "$file" | grep -qE '\((RPATH|RUNPATH)\)' && bad "$name: carries a library path"
      ;;
    pe)
      local dlls stamp
      dlls=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p' | sort |
        tr '\n' ' ')
      [ "$dlls" = "KERNEL32.dll WINMM.dll msvcrt.dll " ] || bad "$name: imports $dlls"
      x86_64-w64-mingw32-nm "$file" 2>&1 | grep -q 'no symbols' || bad "$name: not stripped"
      stamp=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^Time\/Date\t*//p')
      [ "$stamp" = "$(date -u -d "@$time" '+%a %b %e %H:%M:%S %Y')" ] ||
        bad "$name: built at $stamp, not at the commit's time"
      ;;
  esac
}

# The archive's entries with their modes, owners and times, in its order.
listing() {  # system: lines of "entry mode owner time" (no owner in a zip)
  if [ "$1" = linux ]; then
    tar --numeric-owner --full-time -tvzf "$dist/$linux.tar.gz" |
      awk '{ print $6, $1, $2, $4 " " $5 }'
  else
    # unzip shows the time of the extended timestamp field, in seconds (the
    # DOS time beside it has whole two seconds), and no owners: packing again
    # with other owners (below) checks those.
    unzip -Z -T "$dist/$windows.zip" | awk 'NF == 8 && $3 == "unx" { print $8, $1, $7 }'
  fi
}
expected_listing() {  # system
  local folder stamp
  folder=$([ "$1" = linux ] && echo "$linux" || echo "$windows")
  if [ "$1" = linux ]; then
    stamp="0/0 $(date -u -d "@$time" '+%Y-%m-%d %H:%M:%S')"
  else
    stamp=$(date -u -d "@$time" '+%Y%m%d.%H%M%S')
  fi
  entries "$1" | while read -r entry kind; do
    case $kind in
      folder) mode=drwxr-xr-x ;;
      elf | pe) mode=-rwxr-xr-x ;;
      *) mode=-rw-r--r-- ;;
    esac
    echo "$folder$entry $mode $stamp"
  done
}

(cd "$dist" && sha256sum --quiet -c ./*.sha256) || bad "the archives differ from their .sha256"
for system in linux windows; do
  folder=$([ $system = linux ] && echo "$linux" || echo "$windows")
  archive=$dist/$folder.$([ $system = linux ] && echo tar.gz || echo zip)
  [ -f "$archive" ] || { bad "no $archive"; continue; }
  diff <(expected_listing $system) <(listing $system) >"$work/listing.diff" ||
    bad "$system: the archive's entries differ from the list (expected <, archive >):
$(cat "$work/listing.diff")"
  mkdir "$work/$system"
  if [ $system = linux ]; then
    tar -xzf "$archive" -C "$work/$system" || bad "$system: tar cannot unpack it"
  else
    unzip -q "$archive" -d "$work/$system" || bad "$system: unzip cannot unpack it"
  fi
  diff <(entries $system | awk '{ print $1 }' | sed 's,/$,,' | sed '1d') \
    <(cd "$work/$system/$folder" && find . -mindepth 1 | sed 's,^\.,,' | LC_ALL=C sort) \
    >"$work/unpacked.diff" || bad "$system: the unpacked files differ from the list:
$(cat "$work/unpacked.diff")"
  while read -r entry kind; do
    [ "$kind" = folder ] || check_file "$work/$system/$folder$entry" "$kind" "$folder$entry"
  done < <(entries $system)
done

# The battle piped at a fixed clock, from the unpacked folder and from the
# build tree, on the same data; the field without a terminal. The battle's
# seed is the second at which it reads the calendar clock: that clock stands
# still (at 12:00:00.000), however long wine takes to start the program,
# and the monotonic one runs, so that the pauses pass.
fixed_clock=(env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-01-01 12:00:00')
printf '\n%.0s' $(seq 1 30) >"$work/enter.txt"
plain() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 "$@"; }
mkdir "$work/reference" && cp "$top/gamedata"/* "$work/reference/"
(cd "$work/reference" && plain timeout 30 "${fixed_clock[@]}" "$posix" \
  <"$work/enter.txt" >"$work/tree.txt")
perl -0777 -pe 's/\e\[[0-9;?]*[A-Za-z]//g; s/\r\n//g' "$work/tree.txt" |
  iconv -f UTF-8 -t CP932 >"$work/tree_plain.txt"
if cd "$work/linux/$linux" 2>/dev/null; then
  plain timeout 30 "${fixed_clock[@]}" ./battle <"$work/enter.txt" >"$work/linux.txt" \
    2>"$work/linux.err"
  status=$?
  [ "$status" = 0 ] || bad "linux battle: status $status: $(cat "$work/linux.err")"
  cmp -s "$work/linux.txt" "$work/tree.txt" ||
    bad "linux battle: not the build tree's bytes:" \
      "$(cmp "$work/linux.txt" "$work/tree.txt" 2>&1)"
  grep -q '処理を続けるにはENTER' "$work/linux.txt" || bad "linux battle: no closing prompt"
  cmp -s Hero_Status_Info.txt "$top/gamedata/Hero_Status_Info.txt" || bad "linux battle: saved"
  plain timeout 30 ./field </dev/null >"$work/field.txt" 2>"$work/field.err"
  status=$?
  [ "$status" = 2 ] || bad "linux field without a terminal: status $status, expected 2"
  [ "$(cat "$work/field.err")" = "field: standard input and output must be a terminal" ] ||
    bad "linux field without a terminal: standard error: $(cat "$work/field.err")"
  [ -s "$work/field.txt" ] && bad "linux field without a terminal: wrote to standard output"
fi

# The Windows battle under wine, from its unpacked folder.
if cd "$work/windows/$windows" 2>/dev/null; then
  if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$work/wineprefix
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # A wineserver that stays up, and a first process outside faketime: it
  # starts the prefix's services, which a process whose clock is far off
  # would wait for.
  wineserver -p && wine_started=1
  wine cmd /c exit >/dev/null 2>&1
  timeout 60 "${fixed_clock[@]}" wine ./battle.exe <"$work/enter.txt" >"$work/windows.txt" \
    2>"$work/windows.err"
  status=$?
  [ "$status" = 0 ] || bad "windows battle: status $status: $(cat "$work/windows.err")"
  # The build tree's bytes less the escape sequences and the line breaks
  # added where a line reaches the last column.
  cmp -s "$work/windows.txt" "$work/tree_plain.txt" ||
    bad "windows battle: not the build tree's bytes less the escapes:" \
      "$(cmp "$work/windows.txt" "$work/tree_plain.txt" 2>&1)"
fi

# Packed again from copies made in the other order, with other times and
# modes (and owners, where this may give them).
cd "$work" || exit 1
repack() {  # system, format, programs
  local folder=$([ "$1" = linux ] && echo "$linux" || echo "$windows")
  local copy=$work/copy_$1 n=0
  mkdir "$copy"
  while read -r file; do
    n=$((n + 1))
    mkdir -p "$copy/$(dirname "$file")"
    cp "$work/$1/$folder/$file" "$copy/$file"
    chmod 0600 "$copy/$file"
    touch -d "@$((1000000000 + n * 86399))" "$copy/$file"
    [ "$(id -u)" = 0 ] && chown "$((1000 + n)):$((2000 + n))" "$copy/$file"
  done < <(cd "$work/$1/$folder" && find . -type f | LC_ALL=C sort -r)
  chmod 0700 "$copy" "$copy/pictures"
  SOURCE_DATE_EPOCH=$time cmake -DCPACK_TEMPORARY_DIRECTORY="$copy" \
    -DCPACK_TOPLEVEL_DIRECTORY="$work/repacked_$1" -DCPACK_PACKAGE_FILE_NAME="$folder" \
    -DCPACK_GAME_FORMAT="$2" -DCPACK_GAME_PROGRAMS="$3" -P "$top/cmake/pack.cmake" ||
    bad "$1: packing again failed"
  cmp -s "$work/repacked_$1/$folder.$2" "$dist/$folder.$2" ||
    bad "$1: packed again from other times, modes and owners, the archive differs"
}
[ -d "$work/linux/$linux" ] && repack linux tar.gz 'battle;field'
[ -d "$work/windows/$windows" ] && repack windows zip 'battle.exe;field.exe'

[ $fail = 0 ] && echo "release: $(cd "$dist" && ls ./*.tar.gz ./*.zip | tr '\n' ' ')checked"
exit $fail
