#!/usr/bin/env bash
# The programs' arguments, a table of cases run on both programs from an
# empty folder (nothing to play with there): what each answers on standard
# output and standard error, and its status. Arguments: battle, field, the
# version the build names.
#   --help, -h: the help in Japanese in the terminal's encoding (UTF-8 here),
#     no escape sequence on a pipe, every line within 80 columns, naming the
#     program as it was started, the places its files are looked for;
#   --version: the program's name, the version, the license;
#   anything else: one line on standard error, nothing on standard output,
#     status 2; a help that cannot be written: status 1.
# Without arguments the game starts as ever: the battle's closing prompt on
# the shipped data is checked by the piped checks; here, from an empty
# folder, the start-up failure's line shows that the game, not an answer,
# ran.
set -u
battle=$(realpath "$1")
field=$(realpath "$2")
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LC_ALL=C.UTF-8
fail=0
bad() {
  echo "$*"
  fail=1
}

# program and arguments @ status @ what standard output holds (a grep -E
# pattern, or nothing for nothing) @ what standard error holds (likewise)
cases="battle --help@0@^チェス駒バトル $version：主人公がポーンと戦う@
battle -h@0@^使い方: battle \[--help \| --version\]\$@
battle --version@0@^battle \(チェス駒バトル\) $version\$@
field --help@0@^チェス駒バトル $version：フィールドで六つの駒と戦う@
field --help@0@^保存: 勝つたびに@
field -h@0@^使い方: field \[--help \| --version\]\$@
field --version@0@MIT ライセンス@
battle --bogus@2@@^battle: unknown argument '--bogus' \(battle --help lists the options\)\$
field -x@2@@^field: unknown argument '-x'
battle /?@2@@^battle: unknown argument '/\?'
field --help extra@2@@^field: --help takes no more arguments\$
battle --version --help@2@@takes no more arguments
battle @2@@unknown argument ''"
while IFS='@' read -r command status out err; do
  read -r name args <<<"$command"
  program=$([ "$name" = battle ] && echo "$battle" || echo "$field")
  # shellcheck disable=SC2086  # the arguments split at blanks, "" kept
  if [ "$command" = "battle " ]; then
    timeout 20 "$program" "" </dev/null >out.txt 2>err.txt
  else
    timeout 20 "$program" $args </dev/null >out.txt 2>err.txt
  fi
  got=$?
  [ "$got" = "$status" ] || bad "$command: status $got, expected $status"
  if [ -n "$out" ]; then
    grep -qE "$out" out.txt || bad "$command: standard output lacks /$out/: $(head -c 300 out.txt)"
    [ -s err.txt ] && bad "$command: standard error: $(cat err.txt)"
    grep -q $'\e' out.txt && bad "$command: an escape sequence on a pipe"
    iconv -f UTF-8 -t UTF-16LE out.txt >/dev/null 2>&1 || bad "$command: not UTF-8"
    [ "$(wc -L <out.txt)" -le 80 ] || bad "$command: a line wider than 80 columns"
  else
    [ -s out.txt ] && bad "$command: standard output: $(head -c 300 out.txt)"
    [ "$(wc -l <err.txt)" = 1 ] || bad "$command: not one line on standard error: $(cat err.txt)"
    grep -qE "$err" err.txt || bad "$command: standard error lacks /$err/: $(cat err.txt)"
  fi
done <<<"$cases"

# The help names the program by the name it was started with.
ln -s "$battle" chess-battle
./chess-battle --help | grep -q '^使い方: chess-battle \[' || bad "a link's help: not its name"
# The help names every place the files are looked for, in their order.
"$field" --help >out.txt
order=$(grep -noE '起動したときのフォルダ|データフォルダ \$XDG_DATA_HOME|プログラムのとなり|インストールしたデータフォルダ /' out.txt |
  cut -d: -f1 | tr '\n' ' ')
[ "$(wc -w <<<"$order")" = 4 ] && tr ' ' '\n' <<<"${order% }" | sort -n -c 2>/dev/null ||
  bad "field --help: the four places, in order: lines $order"
# A help that cannot be written.
timeout 20 "$battle" --help >/dev/full 2>err.txt
got=$?
[ "$got" = 1 ] || bad "battle --help >/dev/full: status $got, expected 1"
# No argument: the game itself (here its start-up failure: no data files).
timeout 5 "$battle" </dev/null >out.txt 2>err.txt
grep -q '^cannot read Hero_Status_Info.txt' err.txt || bad "battle without arguments: $(cat err.txt)"
exit $fail
