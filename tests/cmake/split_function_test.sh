#!/usr/bin/env bash
# SPLIT of mktranslations_add_archive() with one CMake generator, on the real
# splittranslations, mktranslations and checktranslations: a set that fits
# gives the archive of the function without SPLIT, byte for byte; a set too
# big for one archive gives the joined file that splittranslations writes,
# which EMBED compiles in; CHECK judges the parts, and so does the check of
# BASE; a set that no split can
# make fit fails the check, keeping the old file, and without CHECK fails the
# build with the compiler's message; SPLIT without splittranslations stops at configure time.
#   split_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS SPLITTRANSLATIONS CHECKTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 splitter=$5 checker=$6
. "$(dirname "$0")/test_setup.sh" "$generator"
mkdir -p "$project"
cp "$source_dir/examples/de.po" "$source_dir/examples/pl.po" "$source_dir/examples/iso-8859-2.cp" "$project/"
# count message IDs of about 600 bytes each: 150 of them are past the limit
# of the message block.
big_po() {
  local language=$1 count=$2 pad
  pad=$(printf '%590s' '' | tr ' ' m)
  printf 'msgid ""\nmsgstr "Language: %s\\nContent-Type: text/plain; charset=ISO-8859-1\\n"\n\n' "$language"
  for ((i = 0; i < count; i++)); do
    printf 'msgid "%s%d"\nmsgstr "%s %d"\n\n' "$pad" "$i" "$language" "$i"
  done
}
big_po de 150 >"$project/big-de.po"
big_po fi 90 >"$project/big-fi.po"
mkdir -p "$project/big"
mv "$project/big-de.po" "$project/big/de.po"
mv "$project/big-fi.po" "$project/big/fi.po"

cat >"$project/main.c" <<'EOF'
#include "big_translations.h"
#include <stdio.h>
int main(void) {
    printf("%zu\n", (size_t)big_translations_size);
    return 0;
}
EOF
cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(split_function_test C)
foreach(tool mktranslations:$compiler splittranslations:$splitter checktranslations:$checker)
  string(REPLACE ":" ";" pair "\${tool}")
  list(GET pair 0 tool_name)
  list(GET pair 1 tool_path)
  add_executable(mktranslations::\${tool_name} IMPORTED)
  set_target_properties(mktranslations::\${tool_name} PROPERTIES IMPORTED_LOCATION "\${tool_path}")
endforeach()
include("$source_dir/cmake/mktranslations-archive.cmake")
add_executable(app main.c)
mktranslations_add_archive(fits OUTPUT fits.dat PO de.po pl.po CODEPAGES iso-8859-2.cp SPLIT CHECK)
mktranslations_add_archive(plain OUTPUT plain.dat PO de.po pl.po CODEPAGES iso-8859-2.cp)
mktranslations_add_archive(big_translations OUTPUT big.dat PO big/de.po big/fi.po SPLIT CHECK EMBED app)
# A mod too big for one archive over a base: BASE's own check judges the parts.
mktranslations_add_archive(big_mod OUTPUT mod.dat PO big/de.po big/fi.po SPLIT BASE base/fi.po)
EOF
mkdir -p "$project/base"
big_po fi 3 >"$project/base/fi.po"

"$cmake_exe" -S "$project" -B "$build" -G "$generator" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure"; }
build_all() { "$cmake_exe" --build "$build" >"$work/build.log" 2>&1; }
build_all || { cat "$work/build.log"; fail "first build"; }

cmp "$build/fits.dat" "$build/plain.dat" || fail "a set that fits differs from the archive without SPLIT"
expected="$work/expected"
mkdir -p "$expected"
(cd "$expected" && "$splitter" "$project/big/de.po" "$project/big/fi.po") ||
  fail "splittranslations refused the big set"
cmp "$build/big.dat" "$expected/translations.dat" || fail "the big archive differs from splittranslations' file"
cmp "$build/mod.dat" "$expected/translations.dat" || fail "the big mod differs from splittranslations' file"
parts=$("$splitter" --parts "$project/big/de.po" "$project/big/fi.po")
[ "$parts" -ge 2 ] || fail "the big set needs $parts parts, not two or more"
if (cd "$expected" && "$compiler" "$project/big/de.po" "$project/big/fi.po" 2>/dev/null); then
  fail "the compiler took the big set"
fi
[ "$("$build/app")" = "$(wc -c <"$build/big.dat" | tr -d ' ')" ] ||
  fail "the embedded file has $("$build/app") bytes, not those of big.dat"
grep -q "total: 2 PO files" "$work/build.log" || { cat "$work/build.log"; fail "CHECK did not judge the big set"; }
echo ">> SPLIT: a set that fits is the plain archive, a big one the joined file of $parts parts, embedded"

# A second build runs nothing.
build_all || fail "second build"
grep -q "Compiling translations" "$work/build.log" && { cat "$work/build.log"; fail "a second build compiled again"; }

# One message ID whose entries alone pass a language's block: CHECK fails the
# build first; without CHECK, splittranslations fails it with the compiler's
# message. The old file stays.
cp "$build/big.dat" "$work/big.before"
{
  big_po fi 1
  for ((j = 0; j < 70; j++)); do
    printf 'msgctxt "c%d"\nmsgid "huge"\nmsgstr "%s%d"\n\n' "$j" "$(printf '%1000s' '' | tr ' ' t)" "$j"
  done
} >"$project/big/fi.po"
if build_all; then fail "the build passed although the check fails"; fi
grep -q 'block of language "fi": .*\[over-limit\]' "$work/build.log" ||
  { cat "$work/build.log"; fail "the check's over-limit error is not in the build output"; }
cmp "$build/big.dat" "$work/big.before" || fail "a failed check changed the old file"
# (A changed command may make the generator drop the old output: the file is
# not compared after this reconfiguration.)
sed -i 's/SPLIT CHECK EMBED app/SPLIT EMBED app/' "$project/CMakeLists.txt"
if build_all; then fail "the build passed although no split fits"; fi
grep -q 'ERROR: The archive cannot hold the block of language "fi"' "$work/build.log" ||
  { cat "$work/build.log"; fail "the compiler's message is not in the build output"; }
echo ">> SPLIT: a set that no split makes fit fails the check, or the build with the compiler's message"

# SPLIT without splittranslations stops at configure time.
bad="$work/bad"
mkdir -p "$bad"
cp "$source_dir/examples/fr.po" "$bad/"
cat >"$bad/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(split_function_bad NONE)
add_executable(mktranslations::mktranslations IMPORTED)
set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION "$compiler")
include("$source_dir/cmake/mktranslations-archive.cmake")
mktranslations_add_archive(a OUTPUT a.dat PO fr.po SPLIT)
EOF
if "$cmake_exe" -S "$bad" -B "$work/bad-build" -G "$generator" >"$work/bad.log" 2>&1; then
  fail "configured SPLIT without splittranslations"
fi
grep -q "SPLIT needs the target" "$work/bad.log" || { cat "$work/bad.log"; fail "no message for SPLIT without splittranslations"; }
echo ">> SPLIT without splittranslations stops at configure time"
