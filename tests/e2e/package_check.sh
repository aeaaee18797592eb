#!/usr/bin/env bash
# The Debian package as a system gets it (bash scripts/release makes it in
# dist/). Runs as root (it installs into a root of its own and plays there as
# another user); installs lintian and tmux from Debian's packages when
# missing.
#   - its control fields: the name, the version of CMakeLists.txt, the
#     architecture, the section, a maintainer, and the dependency on the C
#     library as dpkg-shlibdeps computed it;
#   - its entries: exactly the list below, owned by root, 0755 for folders
#     and programs and 0644 for the rest, every time the commit's;
#   - lintian: no error, and no warning but the one named below (it says
#     why it stays);
#   - installed with dpkg -i into an empty root that holds only the C
#     library's package (its files and its record, so that dpkg checks the
#     dependency as on a system), then played there by a normal user (uid
#     1000, HOME /home/player) from /, the installed files root's:
#     chess-battle piped runs to its closing prompt; chess-battle-field in
#     tmux until the Pawn is beaten (at the first of ten fixed clocks that
#     wins, so that no chance decides), and the victory is saved in the
#     player's data folder ~/.local/share/chess-battle (mode 0700), the hero
#     and the adventure's progress, the installed files left as they were;
#   - removed with dpkg -r: nothing of it left but the player's own files.
set -u
dist=$(realpath "$1")
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$dist/chess-battle_${version}_$arch.deb
time=$(git -C "$top" log -1 --format=%ct)
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
[ "$(id -u)" = 0 ] || { echo "package check: run it as root (it installs into a root of its own)"; exit 1; }
source "$top/scripts/needs.sh"
need_command lintian lintian
need_command tmux tmux
need_command faketime faketime
install_needs tests/e2e/package_check.sh
work=$(realpath "$(mktemp -d)")
socket="package_$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
bad() {
  echo "$*"
  fail=1
}
[ -f "$deb" ] || { echo "no $deb"; exit 1; }

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = chess-battle ] || bad "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || bad "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$arch" ] || bad "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || bad "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || bad "Maintainer: $(field Maintainer)"
[[ "$(field Depends)" =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] ||
  bad "Depends: '$(field Depends)', expected the C library at a version"

# The package's own members, in their order, owned by 0/0, mode 0644, at the
# commit's time.
ar_stamp=$(date -u -d "@$time" '+%b %e %H:%M %Y')
diff <(printf 'rw-r--r-- 0/0 %s\n' debian-binary control.tar.gz data.tar.gz) \
  <(ar tv "$deb" | awk '{ print $1, $2, $NF }') >"$work/members.diff" ||
  bad "the package's members differ (expected <, package >): $(cat "$work/members.diff")"
ar tv "$deb" | grep -vqF "$ar_stamp" && bad "a member of the package is not at the commit's time: $(ar tv "$deb")"

# The entries, in the package's order, with their owners, modes and times.
data="AbsoluteObedience.txt BigRevolveSword.txt Bishop_Status_Info.txt Flame.txt HellFlame.txt
Hero_Status_Info.txt King_Status_Info.txt Knight_Status_Info.txt Pawn_Status_Info.txt
Queen_Status_Info.txt Rook_Status_Info.txt SwordCut.txt field_map.txt"
entries() {  # lines of "path kind"
  printf '%s\n' "usr/ dir" "usr/games/ dir" "usr/games/chess-battle program" \
    "usr/games/chess-battle-field program" "usr/share/ dir" "usr/share/chess-battle/ dir"
  for name in $data; do echo "usr/share/chess-battle/$name file"; done
  printf '%s\n' "usr/share/doc/ dir" "usr/share/doc/chess-battle/ dir" \
    "usr/share/doc/chess-battle/LICENSE file" "usr/share/doc/chess-battle/changelog.gz file" \
    "usr/share/doc/chess-battle/copyright file" "usr/share/doc/chess-battle/pictures/ dir" \
    "usr/share/doc/chess-battle/pictures/battle.svg file" \
    "usr/share/doc/chess-battle/pictures/field.svg file" \
    "usr/share/doc/chess-battle/あそびかた.txt file" "usr/share/man/ dir" "usr/share/man/man6/ dir" \
    "usr/share/man/man6/chess-battle-field.6.gz file" "usr/share/man/man6/chess-battle.6.gz file"
}
stamp=$(date -u -d "@$time" '+%Y-%m-%d %H:%M')
diff <(entries | while read -r path kind; do
  case $kind in
    dir) mode=drwxr-xr-x ;;
    program) mode=-rwxr-xr-x ;;
    *) mode=-rw-r--r-- ;;
  esac
  echo "./$path $mode root/root $stamp"
done) <(dpkg-deb -c "$deb" | awk '{ print $6, $1, $2, $4, $5 }') >"$work/entries.diff" ||
  bad "the package's entries differ from the list (expected <, package >):
$(cat "$work/entries.diff")"

# lintian: the warning that stays, and why: national-encoding on the data
# files, which are Shift_JIS by design, the game's own format, read byte for
# byte.
allowed="national-encoding"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
grep -v '^running with root privileges' "$work/lintian.txt" >"$work/lintian_tags.txt"
summary=$(awk '{ print $1, $3 }' "$work/lintian_tags.txt" | sort | uniq -c | tr '\n' ';')
echo "lintian: ${summary:-nothing}"
grep -q '^E: ' "$work/lintian_tags.txt" && bad "lintian errors:
$(grep '^E: ' "$work/lintian_tags.txt")"
while read -r level _ tag rest; do
  [ "$level" = W: ] || continue
  case " $allowed " in
    *" $tag "*) ;;
    *) bad "lintian warning not accounted for: $tag $rest" ;;
  esac
done <"$work/lintian_tags.txt"
grep -vqE '^[EWIPXO]: [a-z0-9.+-]+: [a-z0-9-]+' "$work/lintian_tags.txt" &&
  bad "lintian said more than tags: $(cat "$work/lintian.txt")"

# An empty root with the C library's package in it: its files, and its
# record in dpkg's status file, as a system that has it installed.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc" "$root/tmp" \
  "$root/home/player"
mkdir -p "$root/dev/shm"  # faketime's semaphore, a file there
chmod 1777 "$root/tmp" "$root/dev/shm"
libc_package=$(dpkg -S "$(readlink -f /lib64/ld-linux-x86-64.so.2)" 2>/dev/null | cut -d: -f1)
libc_package=${libc_package:-libc6}
dpkg-query -s "$libc_package" >"$root/var/lib/dpkg/status"
echo >>"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
copy_in() {  # a file or link of this system, to the same place in the root
  mkdir -p "$root$(dirname "$1")" && cp -a "$1" "$root$1"
}
# The merged /usr of today's systems first: /lib and /lib64 lead into /usr.
for link in bin sbin lib lib32 lib64; do
  if [ -L "/$link" ]; then
    mkdir -p "$root/$(readlink "/$link")"
    cp -a "/$link" "$root/$link"
  fi
done
dpkg -L "$libc_package" | while read -r path; do
  [ -L "$root$path" ] && continue  # a link of the root's own
  [ -f "$path" ] || [ -L "$path" ] || continue
  case $path in /usr/share/doc/* | /usr/share/lintian/* | /usr/share/locale/*) continue ;; esac
  copy_in "$path" || bad "cannot copy $path into the root"
done
echo "root:x:0:0:root:/root:/bin/sh" >"$root/etc/passwd"
echo "player:x:1000:1000:player:/home/player:/bin/sh" >>"$root/etc/passwd"
printf '%s\n' "root:x:0:" "player:x:1000:" >"$root/etc/group"
chown 1000:1000 "$root/home/player"
# faketime's library, for the fixed clocks of the field's battle.
faketime_lib=$(find /usr/lib -name libfaketime.so.1 -path '*faketime*' | head -n 1)
copy_in "$faketime_lib" || bad "cannot copy $faketime_lib into the root"

dpkg --root="$root" -i "$deb" >"$work/dpkg.txt" 2>&1 || bad "dpkg -i: $(cat "$work/dpkg.txt")"
dpkg --root="$root" -s chess-battle 2>/dev/null | grep -q '^Status: install ok installed' ||
  bad "dpkg: chess-battle is not installed"
dpkg --root="$root" -L chess-battle | sort >"$work/listed.txt"
find "$root/usr/games/chess-battle" "$root/usr/share/chess-battle" -not -user 0 | grep -q . &&
  bad "installed files not owned by root"
(cd "$root/usr/share/chess-battle" && sha256sum ./*) >"$work/installed.sha256"

chroot=$(command -v chroot)
# As the player, from /: env -i leaves nothing of this shell's environment.
as_player() {  # command and arguments, inside the root, for a minute at most
  timeout 60 env -i HOME=/home/player PATH=/usr/games:/usr/bin:/bin LANG=C.UTF-8 \
    "$chroot" --userspec=1000:1000 "$root" "$@"
}
as_player /usr/games/chess-battle --version >"$work/version.txt" 2>&1
grep -q "^chess-battle (チェス駒バトル) $version\$" "$work/version.txt" ||
  bad "chess-battle --version: $(cat "$work/version.txt")"
printf '\n%.0s' $(seq 1 30) | as_player /usr/games/chess-battle >"$work/battle.txt" \
  2>"$work/battle.err"
status=$?
[ "$status" = 0 ] || bad "chess-battle piped from /: status $status: $(head -c 600 "$work/battle.err")"
grep -q '処理を続けるにはENTER' "$work/battle.txt" || bad "chess-battle piped from /: no closing prompt"

# The field in tmux, until a victory over the Pawn.
source "$top/tests/e2e/tmux_lib.sh"
saved=$root/home/player/.local/share/chess-battle
won=0
for second in 0 1 2 3 4 5 6 7 8 9; do
  rm -rf "$root/home/player/.local"
  tmux -L "$socket" kill-server 2>/dev/null
  : >"$work/field_status"
  # The calendar clock stands at the second (the battle's seed), the
  # monotonic one runs (the pauses).
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 30 \
    "cd /; env -i HOME=/home/player PATH=/usr/games:/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color \
     LD_PRELOAD=$faketime_lib 'FAKETIME=2026-01-01 12:00:0$second' FAKETIME_DONT_FAKE_MONOTONIC=1 \
     '$chroot' --userspec=1000:1000 '$root' /usr/games/chess-battle-field; echo \$? >'$work/field_status'; sleep 600"
  wait_for "Enemy View" 60 >"$work/field.log" || {
    bad "field: no battle: $(cat "$work/field.log")"
    won=-1
    break
  }
  for _ in $(seq 1 200); do
    capture | grep -qF "処理を続けるにはENTER" && break
    keys Enter
    sleep 0.1
  done
  # The closing prompt comes after a victory alone (a defeat offers a new
  # try); the victory's own line may have gone up out of the log by then,
  # under the lines of the save's folder, a skill learned and an item.
  if capture | grep -qF "処理を続けるにはENTER" && ! capture | grep -qF "主人公の負けです。"; then
    won=1
    keys Enter
    # The field comes back with the Knight once the victory is saved.
    wait_for "ナイト" 30 >"$work/field.log" || bad "field: no Knight after the victory: $(cat "$work/field.log")"
    keys q
    for _ in $(seq 1 200); do [ -s "$work/field_status" ] && break; sleep 0.05; done
    [ "$(cat "$work/field_status")" = 0 ] || bad "field: status $(cat "$work/field_status")"
    break
  fi
  capture | grep -qF "主人公の負けです。" || {
    bad "field: neither victory nor defeat: $(capture)"
    won=-1
    break
  }
done
[ "$won" = 0 ] && bad "field: the Pawn won at all ten clocks"
if [ "$won" = 1 ]; then
  [ -f "$saved/Hero_Status_Info.txt" ] || bad "field: the victory is not saved in ~/.local/share/chess-battle"
  [ "$(stat -c '%a %u' "$saved" 2>/dev/null)" = "700 1000" ] ||
    bad "field: the player's data folder is $(stat -c '%a %u' "$saved" 2>&1), expected 700 and the player's"
  cmp -s "$saved/Hero_Status_Info.txt" "$top/gamedata/Hero_Status_Info.txt" &&
    bad "field: the saved hero is the shipped one"
  [ -f "$saved/Adventure_Progress.txt" ] ||
    bad "field: the adventure's progress is not saved beside the hero, in ~/.local/share/chess-battle"
fi
(cd "$root/usr/share/chess-battle" && sha256sum --quiet -c "$work/installed.sha256") ||
  bad "the installed data files changed"

# Removed: the package's files go, the player's stay.
dpkg --root="$root" -r chess-battle >"$work/dpkg.txt" 2>&1 || bad "dpkg -r: $(cat "$work/dpkg.txt")"
for path in usr/games/chess-battle usr/games/chess-battle-field usr/share/chess-battle \
  usr/share/doc/chess-battle usr/share/man/man6/chess-battle.6.gz; do
  [ -e "$root/$path" ] && bad "dpkg -r left /$path"
done
[ "$won" = 1 ] && { [ -f "$saved/Hero_Status_Info.txt" ] || bad "dpkg -r took the player's save"; }

[ $fail = 0 ] && echo "package: $(basename "$deb") checked"
exit $fail
