#!/usr/bin/env bash
# The release made twice from the current commit, each time in a fresh clone
# (in folders of different names and depths, so that nothing of the path can
# hide in the programs): the wall time of each bash scripts/release, the
# archives' sizes, SHA-256 and entries. Ends with status 1 when the two runs'
# archives differ.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=(one "second/run")
for run in "${runs[@]}"; do
  mkdir -p "$work/$(dirname "$run")"
  git clone -q . "$work/$run"
  start=$(date +%s%N)
  if ! (cd "$work/$run" && bash scripts/release >"$work/log" 2>&1); then
    cat "$work/log"
    exit 1
  fi
  end=$(date +%s%N)
  echo "release in $work/$run: $(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e9 }') s"
  (cd "$work/$run/dist" && sha256sum ./*.tar.gz ./*.zip ./*.deb) >"$work/sums.${run//\//_}"
done
cat "$work/sums.one"
dist=$work/one/dist
for archive in "$dist"/*.tar.gz "$dist"/*.zip "$dist"/*.deb; do
  echo "$(basename "$archive"): $(stat -c %s "$archive") bytes"
  case $archive in
    *.tar.gz) tar -tvzf "$archive" --numeric-owner ;;
    *.zip) unzip -Z -l "$archive" | sed '1,2d;$d' ;;
    *.deb) dpkg-deb -c "$archive" ;;
  esac
done
if cmp -s "$work/sums.one" "$work/sums.second_run"; then
  echo "the two runs made the same bytes"
else
  echo "the two runs differ:"
  cat "$work/sums.second_run"
  exit 1
fi
