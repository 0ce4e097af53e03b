#!/usr/bin/env bash
# Prints a source file of the program with line and page numbers and one-inch margins
# through `lorvane --print` (no display) and renders its first page with pdftoppm.
#   docs/screenshots/make_print_screenshot.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/test}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/windir"
printf '[windows]\ndevice=PDF File,PDF,%s\n' "$work/page.pdf" > "$work/windir/WIN.INI"
printf '[Print]\nMargLeft= 1.00\nMargTop= 0.75\nMargRight= 0.75\nMargBottom= 0.75\n' \
  > "$work/windir/QUENTARO.INI"
LORVANE_WINDIR="$work/windir" CUPS_SERVER="$work/none.sock" \
  "$build/bin/lorvane" --print --line-numbers --page-numbers \
  "$root/printing/core/src/text_printer.cpp"
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/page.pdf" "$root/docs/screenshots/print-page"
echo "wrote docs/screenshots/print-page.png"
