#!/usr/bin/env bash
# Takes docs/screenshots/follow.png: ./run.sh --follow LOG under Xvfb while a writer appends
# a line to the log every 20 ms; the window keeps the newest lines in view and the status
# row says "Following".
#   docs/screenshots/make_follow_screenshot.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin

log=$work/service.log
for i in $(seq 1 5000); do
  printf '2026-12-17 09:%02d:%02d.%03d INFO  worker-%d request %d served in %d ms\n' \
    $((i / 60 % 60)) $((i % 60)) $((i % 1000)) $((i % 8)) "$i" $((i * 37 % 900))
done > "$log"
shot_settings 1000 640 StatusLine=True
shot_xvfb --openbox 1000x640 '
  "$0" --follow "$2" &
  pid=$!
  find_window "service.log" 300 > /dev/null
  # The writer: one line every 20 ms, some of them warnings, as a busy service logs.
  (
    for i in $(seq 5001 5200); do
      level=INFO
      [ $((i % 9)) -eq 0 ] && level=WARN
      printf "2026-12-17 09:%02d:%02d.%03d %-5s worker-%d request %d served in %d ms\n" \
        $((i / 60 % 60)) $((i % 60)) $((i % 1000)) $level $((i % 8)) "$i" $((i * 37 % 900)) >> "$2"
      sleep 0.02
    done
  ) &
  writer=$!
  sleep 2
  import -window root "$1/follow.png"
  kill $writer $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
' "$root/run.sh" "$here" "$log"
echo "wrote $here/follow.png"
