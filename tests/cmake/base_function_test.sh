#!/usr/bin/env bash
# Builds small projects that call mktranslations_add_archive(... BASE) with
# one CMake generator, with the real compiler and check: a base given as PO
# files is compiled into the build tree, one given as a target or an archive
# is used as it is, the mod's archive equals a direct run of the compiler on
# its own files and is rebuilt when the base changes, a language whose charset
# differs from the base's fails the build (with CHECK and without, and where
# CHARSET AUTO gives the language a map of its own), and wrong calls stop at
# configure time.
#   base_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS CHECKTRANSLATIONS CONVTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 checker=$5 converter=$6
. "$(dirname "$0")/test_setup.sh" "$generator"
mkdir -p "$project/base" "$project/mod/ascii" "$project/mod/utf8" "$project/shipped" "$work/direct"
po() { # LANGUAGE CHARSET then msgid/msgstr pairs
  printf 'msgid ""\nmsgstr ""\n"Language: %s\\n"\n"Content-Type: text/plain; charset=%s\\n"\n' "$1" "$2"
  shift 2
  while [ $# -gt 0 ]; do
    printf '\nmsgid "%s"\nmsgstr "%s"\n' "$1" "$2"
    shift 2
  done
}
po German iso-8859-1 Open Oeffnen Close Schliessen >"$project/base/de.po"
po German iso-8859-1 Open Aufmachen New Neu >"$project/mod/de.po"
po German ascii Open Auf >"$project/mod/ascii/de.po"
(cd "$work/direct" && "$compiler" "$project/base/de.po" >/dev/null &&
  mv translations.dat base.dat && "$compiler" "$project/mod/de.po" >/dev/null &&
  mv translations.dat mod.dat)
cp "$work/direct/base.dat" "$project/shipped/game.dat"

write_project() {
  cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(base_function_test NONE)
add_executable(mktranslations::mktranslations IMPORTED)
set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION "$compiler")
add_executable(mktranslations::checktranslations IMPORTED)
set_target_properties(mktranslations::checktranslations PROPERTIES IMPORTED_LOCATION "$checker")
add_executable(mktranslations::convtranslations IMPORTED)
set_target_properties(mktranslations::convtranslations PROPERTIES IMPORTED_LOCATION "$converter")
set(MKTRANSLATIONS_CODEPAGE_DIR "$source_dir/codepage/maps")
include("$source_dir/cmake/mktranslations-archive.cmake")
$1
EOF
}
configure() {
  rm -rf "$build"
  "$cmake_exe" -S "$project" -B "$build" -G "$generator" >"$work/configure.log" 2>&1
}
build_all() { "$cmake_exe" --build "$build" >"$work/build.log" 2>&1; }

# Over PO files (with CHECK; one in gettext's layout gives its folder's
# language), over a target and over an archive in the tree.
mkdir -p "$project/base/fr/LC_MESSAGES"
po French iso-8859-1 Open Ouvrir >"$project/base/fr/LC_MESSAGES/game.po"
write_project '
mktranslations_add_archive(from_po OUTPUT from_po.dat PO mod/de.po BASE base/de.po
  base/fr/LC_MESSAGES/game.po CHECK)
mktranslations_add_archive(game OUTPUT game.dat PO base/de.po)
mktranslations_add_archive(from_target OUTPUT from_target.dat PO mod/de.po BASE game)
mktranslations_add_archive(from_file OUTPUT from_file.dat PO mod/de.po BASE shipped/game.dat)'
configure || { cat "$work/configure.log"; fail "configure"; }
build_all || { cat "$work/build.log"; fail "first build"; }
cp "$project/base/fr/LC_MESSAGES/game.po" "$work/direct/fr.po"
(cd "$work/direct" && "$compiler" "$project/base/de.po" fr.po >/dev/null)
cmp "$build/mktranslations/from_po/base/translations.dat" "$work/direct/translations.dat" ||
  fail "the base compiled from PO files differs from the compiler's"
for mod in from_po from_target from_file; do
  cmp "$build/$mod.dat" "$work/direct/mod.dat" || fail "$mod.dat differs from the compiler's"
done
grep -q "total: 1 PO file, 2 kept, 0 left out" "$work/build.log" || { cat "$work/build.log"; fail "no check ran"; }

# A second build runs nothing; an edited base rebuilds the mods over it.
build_all || { cat "$work/build.log"; fail "second build"; }
if grep -q "Compiling" "$work/build.log"; then cat "$work/build.log"; fail "the second build compiled"; fi
sleep 1
po German iso-8859-1 Open Oeffnen Close Zu >"$project/base/de.po"
build_all || { cat "$work/build.log"; fail "build after editing the base"; }
for shown in "from_po/base/translations.dat" "from_po.dat" "game.dat" "from_target.dat"; do
  grep -q "Compiling.*$shown" "$work/build.log" || { cat "$work/build.log"; fail "$shown was not rebuilt"; }
done
if grep -q "Compiling.*from_file.dat" "$work/build.log"; then
  cat "$work/build.log"
  fail "from_file.dat was rebuilt, though its base did not change"
fi

# A language whose charset differs from the base's fails the build and
# writes no archive, with CHECK and without.
for check in "" CHECK; do
  write_project "mktranslations_add_archive(mod OUTPUT mod.dat PO mod/ascii/de.po BASE base/de.po $check)"
  configure || { cat "$work/configure.log"; fail "configure ($check)"; }
  if build_all; then cat "$work/build.log"; fail "a charset other than the base's built ($check)"; fi
  grep -qF 'mod/ascii/de.po:4: error: language "de" has the charset "ascii", but the base gives it "iso-8859-1": a loader refuses the mod over this base [base-charset]' "$work/build.log" ||
    { cat "$work/build.log"; fail "no charset error ($check)"; }
  [ ! -e "$build/mod.dat" ] || fail "the refused mod's archive was written ($check)"
done

# CHARSET AUTO gives a UTF-8 language a map of its own, auto-<code>, which
# the base's language does not have: the check of the converted file (with
# its FALLBACK, which leaves a language out, in a script) refuses it, while
# a conversion to the base's charset passes.
printf 'msgid ""\nmsgstr ""\n"Language: German\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Open"\nmsgstr "\xc3\x96ffnen"\n' \
  >"$project/mod/utf8/de.po"
write_project '
mktranslations_add_archive(auto OUTPUT auto.dat PO mod/utf8/de.po CHARSET AUTO BASE base/de.po)'
configure || { cat "$work/configure.log"; fail "configure (CHARSET AUTO)"; }
if build_all; then cat "$work/build.log"; fail "CHARSET AUTO over an iso-8859-1 base built"; fi
grep -qF 'po/de.po:4: error: language "de" has the charset "auto-de", but the base gives it "iso-8859-1"' "$work/build.log" ||
  { cat "$work/build.log"; fail "no charset error (CHARSET AUTO)"; }
write_project '
mktranslations_add_archive(latin1 OUTPUT latin1.dat PO mod/utf8/de.po CHARSET iso-8859-1 BASE base/de.po
  CHECK_OPTIONS --werror --ignore no-language)'
configure || { cat "$work/configure.log"; fail "configure (CHARSET iso-8859-1)"; }
build_all || { cat "$work/build.log"; fail "CHARSET iso-8859-1 over an iso-8859-1 base"; }

# Wrong calls stop at configure time.
expect_configure_error() { # CALL MESSAGE
  write_project "$1"
  if configure; then fail "configured: $1"; fi
  grep -qF "$2" "$work/configure.log" || { cat "$work/configure.log"; fail "no message \"$2\""; }
}
expect_configure_error 'mktranslations_add_archive(m OUTPUT m.dat PO mod/de.po BASE)' \
  'BASE needs an archive, a target or PO files'
expect_configure_error 'mktranslations_add_archive(m OUTPUT m.dat PO mod/de.po BASE shipped/game.dat base/de.po)' \
  'BASE takes one archive or target'
expect_configure_error 'add_custom_target(other)
mktranslations_add_archive(m OUTPUT m.dat PO mod/de.po BASE other)' \
  'BASE names the target "other"'
echo "ok"
