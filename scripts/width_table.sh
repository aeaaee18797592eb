#!/usr/bin/env bash
# Makes src/platform/sjis_widths.inc, the table of which double-byte
# characters of the code page are two cells wide (East Asian Width W or F),
# from the C.UTF-8 locale's widths. Run it again when the C library's
# Unicode data changes; the test suite checks the table against the locale.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp)
trap 'rm -f "$tool"' EXIT
g++ -std=c++17 -O1 -o "$tool" scripts/width_table.cpp
"$tool" >src/platform/sjis_widths.inc
