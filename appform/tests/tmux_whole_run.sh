#!/bin/bash
# A whole application in a real terminal: drav in an 80x25 tmux pane, both
# pages filled as a user types them, saved, and the file read by dbfread.
# Usage: tmux_whole_run.sh BIN_DIR TEMPLATE
set -euo pipefail
bin=$1
template=$2
dir=$(mktemp -d /tmp/drav-tmux-XXXXXX)
sock=drav-e2e-$$
tm() { tmux -L "$sock" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

app="$dir/c/DRAVAPP"
mkdir -p "$app"
cp "$template" "$app/main.dvk"
tm -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  "cd '$app' && printf 'the shell before the form\n' && DOS_DRIVE_C='$dir/c' COMSPEC='$bin/doscmd' '$bin/drav'; echo \"drav ended: \$?\"; sleep 60"

pane() { tm capture-pane -p -t e2e; }
fail() {
  echo "FAIL: $*" >&2
  pane >&2
  exit 1
}
wait_for() {
  for _ in $(seq 1 100); do
    if pane | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  fail "never showed: $1"
}
type_text() { tm send-keys -t e2e -l -- "$1"; }
key() { tm send-keys -t e2e "$@"; }

wait_for "Press ESC to Exit"
pane | sed -n 2p | grep -qF "DRAV Application" || fail "title row"

# Page 1, field by field (age, phone and modem speed fill up and move on).
for entry in rivers anna; do type_text "$entry"; key Enter; done
type_text 25
type_text wave; key Enter
type_text 5551234567
for entry in "1 harbour road" oslo viken norway 0150 "north bbs" "south bbs" "east bbs" \
             tallow grist quill drift artist; do
  type_text "$entry"; key Enter
done
type_text 14400
type_text 1600; key Enter

# Page 2: the picker opens at once; Composer is two down.
wait_for "Position applied For:"
wait_for "│Courier      │"
key Down; key Down; key Enter
wait_for "O Composer"
type_text "c"; key Enter
type_text "english"; key Enter

# Page 1 again with everything typed, then Esc and Yes.
wait_for "Name: RIVERS"
pane | grep -qF "Phone: (555)123-4567" || fail "phone kept on page 1"
key Escape
wait_for "Is above Information OK ?"
type_text y
wait_for "The name of saved file is : RIVERS.DVK"
key Enter
wait_for "drav ended: 0"
pane | grep -qF "the shell before the form" || fail "the screen was not restored"

saved=$(ls "$app" | grep -ix rivers.dvk) || fail "no RIVERS.DVK in $(ls "$app")"
[ ! -e "$app/drav.dbf" ] || fail "drav.dbf left behind"
/usr/bin/python3 - "$app/$saved" <<'PY' || fail "dbfread check"
import sys, datetime, dbfread
t = dbfread.DBF(sys.argv[1])
records = list(t)
assert len(records) == 1, records
r = records[0]
assert len(t.fields) == 23
assert t.date == datetime.date.today(), t.date
expected = {"LNAME": "RIVERS", "FNAME": "ANNA", "AGE": 25, "HANDLE": "WAVE", "PHONE": "(555)123-4567",
            "STREET": "1 HARBOUR ROAD", "CITY": "OSLO", "STATE": "VIKEN", "COUNTRY": "NORWAY", "ZIP": "0150",
            "BBS1": "NORTH BBS", "VOUCHER3": "QUILL", "PREV_GROUP": "DRIFT", "POS_GROUP": "ARTIST",
            "MOD_SPEED": 14400, "AVG_CPS": 1600, "POSITION": "O", "PROG_LANG": "C", "SPK_LANG": "ENGLISH"}
for k, v in expected.items():
    assert r[k] == v, (k, r[k], v)
PY
echo "whole run in tmux: ok"
