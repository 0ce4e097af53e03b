#!/usr/bin/env bash
# Takes docs/screenshots/utf8-filter.png: ./run.sh on a UTF-8 log with lines in French,
# Russian, Japanese and Greek under Xvfb, View > Filter open on "ошибка|エラー" as a
# regular expression: the matching lines listed under the text, the matches coloured.
#   docs/screenshots/make_utf8_filter_screenshot.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin

log=$work/journal.log
python3 - "$log" <<'PY'
import sys
rows = [
    "INFO  café ouvert, température 21 °C",
    "WARN  сервер: ошибка соединения, повтор через 5 с",
    "INFO  東京 サーバー 起動 完了",
    "ERROR データベース エラー: タイムアウト",
    "INFO  Αθήνα: όλα καλά ✓",
    "INFO  crème brûlée servie à la table 7",
    "ERROR диск: ошибка записи в /var/log",
    "INFO  絵文字 🙂 と 全角文字 ＡＢＣ",
]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for i in range(1, 401):
        f.write(f"2026-12-17 10:{i // 60 % 60:02d}:{i % 60:02d} {rows[i % len(rows)]} #{i}\n")
PY
shot_settings 1000 700 StatusLine=True
shot_xvfb --openbox 1000x700 '
  "$0" "$2" &
  pid=$!
  win=$(find_window "journal.log" 300)
  raise_window "$win"
  sleep 0.5
  xdotool key --window "$win" alt+v
  sleep 0.3
  xdotool key i
  sleep 0.8
  # The field, then the expression box (the pane stands under the text of a 700 px screen).
  xdotool mousemove 300 396 click 1
  sleep 0.3
  xdotool type --delay 80 "xошибка|エラー"
  xdotool key Home Delete
  sleep 0.5
  xdotool mousemove 725 396 click 1
  sleep 1.5
  import -window root "$1/utf8-filter.png"
  kill $pid
  wait $pid 2>/dev/null || true
' "$root/run.sh" "$here" "$log"
echo "wrote $here/utf8-filter.png"
