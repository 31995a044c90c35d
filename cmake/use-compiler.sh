#!/bin/sh
# A compiler and linker launcher that swaps the compiler of a target:
#   use-compiler.sh <compiler> <the build's compiler> <arguments...>
# runs <compiler> <arguments...>.
compiler="$1"
shift 2
exec "$compiler" "$@"
