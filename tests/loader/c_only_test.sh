#!/usr/bin/env bash
# The loader as a C program takes it: the C example built from its source
# and the core's files with the C compiler alone, and the example that
# the build links against mkt_loader needing no C++ runtime (its dynamic
# dependencies and its undefined symbols).
# The C++ example builds from the same files plus the two C++ headers.
#   c_only_test.sh CC CXX SOURCE_DIR LINKED_EXAMPLE MKTRANSLATIONS SANITIZED
set -euo pipefail
cc=$1 cxx=$2 source_dir=$3 linked=$4 compiler=$5 sanitized=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Only the files docs/loader.md names, copied apart from the project.
mkdir -p "$work/app/loader/plural"
cp "$source_dir/loader/mkt_loader.h" "$source_dir/loader/mkt_loader_core.h" "$source_dir/loader/mkt_format.h" \
  "$source_dir/loader/mkt_loader.c" "$work/app/loader/"
cp "$source_dir/loader/plural/mkt_plural.h" "$source_dir/loader/plural/mkt_plural.c" \
  "$work/app/loader/plural/"
cp "$source_dir/loader/example/lookup_example.c" "$work/app/"
(cd "$work/app" && "$cc" -std=c99 -pedantic -Wall -Wextra -Werror -O2 -I. \
  -o lookup_example lookup_example.c loader/mkt_loader.c loader/plural/mkt_plural.c) ||
  fail "the C compiler alone does not build the example from the core's files"
cp "$source_dir/loader/TranslationArchive.h" "$source_dir/loader/AsciiCase.h" "$work/app/loader/"
cp "$source_dir/loader/example/lookup_example.cpp" "$work/app/"
(cd "$work/app" && "$cc" -std=c99 -O2 -c -o mkt_loader.o loader/mkt_loader.c &&
  "$cc" -std=c99 -O2 -c -o mkt_plural.o loader/plural/mkt_plural.c &&
  "$cxx" -std=c++17 -Wall -Wextra -Werror -O2 -I. -o lookup_example_cpp lookup_example.cpp \
    mkt_loader.o mkt_plural.o) || fail "the C++ example does not build from the core and the two C++ headers"

(cd "$work" && "$compiler" "$source_dir/examples/pl.po" "$source_dir/examples/iso-8859-2.cp")
printf 'Otw\363rz\nU+004F U+0074 U+0077 U+00F3 U+0072 U+007A \n' >"$work/expected"
for program in "$work/app/lookup_example" "$work/app/lookup_example_cpp" "$linked"; do
  "$program" "$work/translations.dat" pl Open menu >"$work/out" || fail "$program failed"
  cmp "$work/out" "$work/expected" || fail "$program printed $(od -c "$work/out")"
done

# No C++ runtime: no C++ symbol left undefined, no libstdc++ needed.
for program in "$work/app/lookup_example" "$linked"; do
  # (__cxa_finalize, weak, comes from the C library itself.)
  if nm -u "$program" | grep -E ' (_Z|__cxa_|__gxx_)' | grep -v '@GLIBC_'; then
    fail "$program refers to C++ runtime symbols"
  fi
  if objdump -p "$program" | grep -E 'NEEDED +libstdc\+\+'; then
    fail "$program needs libstdc++"
  fi
  # The sanitizers' runtimes bring libstdc++ along; else ldd sees none.
  if [ "$sanitized" != ON ] && ldd "$program" | grep -E 'libstdc\+\+'; then
    fail "$program loads libstdc++"
  fi
done
echo "the C loader builds with $cc alone and links no C++ runtime"
