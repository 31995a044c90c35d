#!/bin/sh
# debian-source.sh PACKAGE VERSION DEST
#
# Puts Debian's source package PACKAGE at exactly VERSION, with Debian's
# patches applied, into DEST (which must not exist yet). Needs deb-src entries
# in apt's sources (scripts/setup.sh adds them) and dpkg-dev.
#
# The build then uses the release's own configure scripts and Makefile.in.
# Debian's patches also edit their inputs (configure.ac, Makefile.am, m4),
# which would make the generated files look stale and send make off to run
# automake; those inputs get an old time stamp, so that make takes the
# generated files as they are.
set -eu
package="$1" version="$2" dest="$3"

if [ -e "$dest" ]; then
  echo "debian-source.sh: $dest exists already" >&2
  exit 1
fi
parent="$(dirname "$dest")"
mkdir -p "$parent"
work="$(mktemp -d "$parent/.fetch-$package.XXXXXX")"
trap 'rm -rf "$work"' EXIT

if ! (cd "$work" && apt-get source -qq "$package=$version" >fetch.log 2>&1); then
  cat "$work/fetch.log" >&2
  echo "debian-source.sh: apt-get source $package=$version failed." >&2
  echo "  It needs deb-src entries and dpkg-dev: run scripts/setup.sh." >&2
  exit 1
fi

tree=""
for d in "$work"/*/; do
  [ -f "$d/debian/changelog" ] && tree="${d%/}"
done
if [ -z "$tree" ]; then
  echo "debian-source.sh: apt-get source $package=$version unpacked no source tree" >&2
  exit 1
fi
got="$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)"
if [ "$got" != "$version" ]; then
  echo "debian-source.sh: got $package $got, wanted $version" >&2
  exit 1
fi

find "$tree" \( -name configure.ac -o -name configure.in -o -name Makefile.am -o -name Makefile.gnulib \
  -o -name '*.m4' \) -exec touch -d '2000-01-01 00:00:00' {} +
mv "$tree" "$dest"
