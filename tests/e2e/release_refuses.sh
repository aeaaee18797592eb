#!/usr/bin/env bash
# The release command in a clone of the committed tree with a change not
# committed, one case each: a tracked file edited, a tracked file deleted, a
# change staged but not committed. Each time it ends with status 1 before
# building anything, naming the file, and makes no dist/. Argument: the
# source tree (its last commit is cloned).
set -u
top=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for change in edited deleted staged; do
  clone=$work/$change
  git clone -q "$top" "$clone" || { echo "cannot clone $top"; exit 1; }
  case $change in
    edited) echo "a line not committed" >>"$clone/README.md" ;;
    deleted) rm "$clone/README.md" ;;
    staged) echo "a staged line" >>"$clone/README.md" && git -C "$clone" add README.md ;;
  esac
  (cd "$clone" && unset RELEASE_FOR_CHECK && timeout 60 bash scripts/release >"$work/out.txt" 2>"$work/err.txt")
  status=$?
  [ "$status" = 1 ] || { echo "$change: status $status, expected 1"; fail=1; }
  grep -q '^release: the work tree has uncommitted changes; commit first:$' "$work/err.txt" &&
    grep -q 'README.md' "$work/err.txt" ||
    { echo "$change: standard error: $(cat "$work/err.txt")"; fail=1; }
  [ -e "$clone/dist" ] || [ -e "$clone/build" ] && { echo "$change: it built or made dist/"; fail=1; }
done
exit $fail
