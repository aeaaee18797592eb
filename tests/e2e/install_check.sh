#!/usr/bin/env bash
# The install rules, a table of cases: each installs the build tree into an
# empty folder (DESTDIR, or the release folder's prefix) and compares what
# is there, entry by entry, with its list: the names, the modes, and each
# file's bytes with the file of the tree it comes from. Arguments: the build
# tree (its battle and field built), the source tree.
#   system           cmake --install (the configured prefix) under DESTDIR:
#                    the programs, the data, the guide, pictures and LICENSE,
#                    the manual pages
#   system_prefix    the same at another prefix (--prefix /opt/chess-battle)
#   system_stripped  with --strip: the programs stripped (the compiler's notes
#                    too), the rest the same
#   release          --component release: the flat folder of the archives
#   debian           --component debian: the package's copyright and changelog
# And the programs of a system install look for their data where it goes.
set -u
build=$(realpath "$1")
top=$(realpath "$2")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
fail=0
bad() {
  echo "$*"
  fail=1
}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(cache CMAKE_INSTALL_PREFIX)
bindir=$(cache CMAKE_INSTALL_BINDIR)
datarootdir=$(cache CMAKE_INSTALL_DATAROOTDIR)
datadir=$(cache CMAKE_INSTALL_DATADIR)
datadir=${datadir:-$datarootdir}  # GNUInstallDirs' default
mandir=$(cache CMAKE_INSTALL_MANDIR)
mandir=${mandir:-$datarootdir/man}
data="AbsoluteObedience.txt BigRevolveSword.txt Bishop_Status_Info.txt Flame.txt HellFlame.txt
Hero_Status_Info.txt King_Status_Info.txt Knight_Status_Info.txt Pawn_Status_Info.txt
Queen_Status_Info.txt Rook_Status_Info.txt SwordCut.txt field_map.txt"

# The entries under a root: "path mode what", what being the tree's file the
# entry's bytes must equal, "battle" or "field" for a program (equal to the
# build's, or stripped of it), "-" for a folder, "changelog" for the
# Debian changelog.
system_entries() {  # prefix without its leading slash
  local p=$1 doc=$1/$datarootdir/doc/chess-battle
  {
    # The folders on the way to each file.
    for dir in "$p/$bindir" "$p/$datadir/chess-battle" "$doc/pictures" "$p/$mandir/man6"; do
      while [ "$dir" != . ] && [ -n "$dir" ]; do
        echo "$dir 755 -"
        dir=$(dirname "$dir")
      done
    done
    echo "$p/$bindir/chess-battle 755 battle"
    echo "$p/$bindir/chess-battle-field 755 field"
    for name in $data; do echo "$p/$datadir/chess-battle/$name 644 gamedata/$name"; done
    echo "$doc/あそびかた.txt 644 docs/あそびかた.txt"
    echo "$doc/LICENSE 644 LICENSE"
    echo "$doc/pictures/battle.svg 644 docs/pictures/battle.svg"
    echo "$doc/pictures/field.svg 644 docs/pictures/field.svg"
    echo "$p/$mandir/man6/chess-battle.6.gz 644 man:/$p"
    echo "$p/$mandir/man6/chess-battle-field.6.gz 644 man:/$p"
  } | LC_ALL=C sort -u
}
release_entries() {
  {
    echo "battle 755 battle"
    echo "field 755 field"
    for name in $data; do echo "$name 644 gamedata/$name"; done
    echo "あそびかた.txt 644 docs/あそびかた.txt"
    echo "LICENSE 644 LICENSE"
    echo "pictures 755 -"
    echo "pictures/battle.svg 644 docs/pictures/battle.svg"
    echo "pictures/field.svg 644 docs/pictures/field.svg"
  } | LC_ALL=C sort
}
debian_entries() {
  local doc=${prefix#/}/$datarootdir/doc/chess-battle dir
  dir=$doc
  {
    while [ "$dir" != . ]; do
      echo "$dir 755 -"
      dir=$(dirname "$dir")
    done
    echo "$doc/copyright 644 copyright"
    echo "$doc/changelog.gz 644 changelog"
  } | LC_ALL=C sort
}

# The entries found under a root, in the same form (without the "what").
found() { (cd "$1" && find . -mindepth 1 -printf '%P %m\n' | LC_ALL=C sort); }

check_case() {  # name, root, expected entries (stripped: yes or no)
  local name=$1 root=$2 expected=$3 stripped=${4:-no}
  diff <(awk '{ print $1, $2 }' <<<"$expected") <(found "$root") >"$work/diff" ||
    bad "$name: the entries differ from the list (expected <, installed >):
$(cat "$work/diff")"
  while read -r path mode what; do
    local file=$root/$path
    [ -f "$file" ] || continue
    case $what in
      battle | field)
        if [ "$stripped" = yes ]; then
          readelf -S "$file" | grep -qE '\.symtab|\.comment' && bad "$name: $path not stripped"
          cmp -s "$file" "$build/$what" && bad "$name: $path is the unstripped program"
        else
          cmp -s "$file" "$build/$what" || bad "$name: $path is not the build's $what"
        fi
        ;;
      copyright)
        grep -qF "$(head -n 1 "$top/LICENSE")" "$file" && tail -n +3 "$file" | cmp -s - "$top/LICENSE" ||
          bad "$name: $path does not hold the LICENSE"
        ;;
      changelog)
        gzip -dc "$file" >"$work/changelog" || bad "$name: $path is not gzip"
        head -n 1 "$work/changelog" | grep -qE "^chess-battle \($(cache CMAKE_PROJECT_VERSION)\) unstable; urgency=medium\$" ||
          bad "$name: $path: $(head -n 1 "$work/changelog")"
        grep -qE '^ -- .+ <.+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} \+0000$' "$work/changelog" ||
          bad "$name: $path has no closing line with a date"
        [ "$(od -An -tx1 -j4 -N4 "$file" | tr -d ' ')" = 00000000 ] ||
          bad "$name: $path carries a time in its gzip header"
        ;;
      man:*)
        # The page of the program, naming the folders of the configured
        # prefix, packed without a time of its own, read by man without a
        # warning.
        local page=${path##*/}
        gzip -dc "$file" >"$work/page" 2>/dev/null || bad "$name: $path is not gzip"
        head -n 1 "$work/page" | grep -qiF ".TH ${page%.6.gz} 6" || bad "$name: $path: $(head -n 1 "$work/page")"
        grep -qF "$prefix/$datadir/chess-battle" "$work/page" ||
          bad "$name: $path does not name $prefix/$datadir/chess-battle"
        [ "$(od -An -tx1 -j4 -N4 "$file" | tr -d ' ')" = 00000000 ] ||
          bad "$name: $path carries a time in its gzip header"
        if command -v man >/dev/null; then
          MANWIDTH=80 man --warnings -E UTF-8 -l "$work/page" 2>&1 >/dev/null | grep . &&
            bad "$name: $path: man warns"
        fi
        ;;
      -) ;;
      *) cmp -s "$file" "$top/$what" || bad "$name: $path is not $what" ;;
    esac
  done <<<"$expected"
}

install_case() {  # name, then cmake --install's options; DESTDIR in $destdir
  local name=$1
  shift
  DESTDIR=$destdir cmake --install "$build" "$@" >"$work/$name.log" 2>&1 ||
    bad "$name: cmake --install $* failed: $(cat "$work/$name.log")"
}

export SOURCE_DATE_EPOCH=1700000000
umask 0002  # the folders are 0755 whatever the umask
destdir=$work/system
install_case system
check_case system "$destdir" "$(system_entries "${prefix#/}")"
destdir=$work/system_prefix
install_case system_prefix --prefix /opt/chess-battle
check_case system_prefix "$destdir" "$(system_entries opt/chess-battle)"
destdir=$work/system_stripped
install_case system_stripped --strip
check_case system_stripped "$destdir" "$(system_entries "${prefix#/}")" yes
destdir=
install_case release --component release --prefix "$work/release"
check_case release "$work/release" "$(release_entries)"
destdir=$work/debian
install_case debian --component debian
check_case debian "$destdir" "$(debian_entries)"

# The programs look last in the data folder of the configured prefix,
# where the system install puts the data.
for program in battle field; do
  grep -qaF "$prefix/$datadir/chess-battle" "$build/$program" ||
    bad "$program does not look in $prefix/$datadir/chess-battle"
done
exit $fail
