#!/bin/sh
# debian-dep.sh RECIPE JOBS
#
# Builds one static library from a Debian source package, as RECIPE (written
# by cmake/MlgtoolDeps.cmake) says, in the directory that holds RECIPE:
#   src/    the source package (cmake/debian-source.sh)
#   build/  its configure and make, logs in configure.log and build.log
#   out/    lib/ and include/: what the tool links and includes
#   out/done  a copy of the recipe it was built from
# When out/done equals RECIPE the library is there already and nothing runs,
# so build trees that share the directory build it once. A lock keeps two
# builds from working in it at once.
#
# RECIPE sets PACKAGE, VERSION, CC, CFLAGS, BUILD_TRIPLE, HOST_TRIPLE, CONFIGURE (the
# script, relative to src/), CONFIGURE_ARGS, MAKE_ARGS, LIBRARY (relative to
# build/) and HEADER (headers or header directories, relative to the
# directory; directories of one name merge).
set -eu
recipe="$1" jobs="$2"
root="$(cd "$(dirname "$recipe")" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"

exec 9>"$root/.lock"
flock 9
if cmp -s "$recipe" "$root/out/done"; then
  exit 0
fi
. "$recipe"

echo "building $PACKAGE $VERSION for $HOST_TRIPLE from Debian's source package (once)"
rm -rf "$root/src" "$root/build" "$root/out"
sh "$here/debian-source.sh" "$PACKAGE" "$VERSION" "$root/src"
mkdir -p "$root/build" "$root/out/lib" "$root/out/include"
cd "$root/build"
# The library names its sources (assertions: __FILE__) relative to this
# directory, so that the programs linking it do not hold the path of the
# directory where it was built.
# shellcheck disable=SC2086
sh "$here/run-logged.sh" configure.log sh "$root/src/$CONFIGURE" --build="$BUILD_TRIPLE" --host="$HOST_TRIPLE" \
  --disable-shared --enable-static --disable-dependency-tracking CC="$CC" CFLAGS="$CFLAGS -ffile-prefix-map=$root/=" \
  $CONFIGURE_ARGS
# shellcheck disable=SC2086
sh "$here/run-logged.sh" build.log make -j"$jobs" $MAKE_ARGS
cp "$root/build/$LIBRARY" "$root/out/lib/"
for header in $HEADER; do
  cp -R "$root/$header" "$root/out/include/"
done
cp "$recipe" "$root/out/done"
