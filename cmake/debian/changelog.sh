#!/bin/sh
# changelog.sh CHANGELOG.md SOURCE MAINTAINER OUTPUT.gz
#
# Writes the Debian changelog of the packages (changelog.gz, compressed as
# Debian wants it: gzip -9n) from the project's CHANGELOG.md, which stays the
# one place where changes and release dates are written: one entry per
# released version ("## [1.1.0] - 2027-01-02"), its bullets under the names of
# their groups ("Added: ...", "Fixed: ..."), rewrapped to 78 columns, signed by
# MAINTAINER on the release date. "Unreleased" is left out.
set -eu
changelog="$1" source="$2" maintainer="$3" output="$4"
text=$(awk -v source="$source" -v maintainer="$maintainer" '
function flush_bullet(   n, words, i, line, prefix) {
  if (bullet == "") return
  n = split(bullet, words, /[ \t]+/)
  line = "  * " group ":"
  for (i = 1; i <= n; i++) {
    if (words[i] == "") continue
    if (length(line) + 1 + length(words[i]) > 78) { print line; line = "    " words[i] }
    else line = line " " words[i]
  }
  print line
  bullet = ""
}
function flush_entry() {
  flush_bullet()
  if (version != "") {
    print ""
    cmd = "date -u -R -d " date
    cmd | getline stamp
    close(cmd)
    print " -- " maintainer "  " stamp
    print ""
  }
  version = ""
}
/^## \[[0-9]+\.[0-9]+\.[0-9]+\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/ {
  flush_entry()
  version = $2; gsub(/[][]/, "", version); date = $4
  print source " (" version ") unstable; urgency=medium"
  print ""
  next
}
/^## / { flush_entry(); next }
version == "" { next }
/^### / { flush_bullet(); group = substr($0, 5); next }
/^- / { flush_bullet(); bullet = substr($0, 3); next }
/^  +[^ ]/ { if (bullet != "") bullet = bullet " " $0; next }
/^[ \t]*$/ { flush_bullet(); next }
END { flush_entry() }
' "$changelog")
if [ -z "$text" ]; then
  echo "changelog.sh: no released version in $changelog" >&2
  exit 1
fi
# Without its last empty line; written whole or not at all.
printf '%s\n' "$text" | gzip -9n >"$output.tmp"
mv "$output.tmp" "$output"
