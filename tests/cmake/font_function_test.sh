#!/usr/bin/env bash
# Builds a small project whose check draws the translations in a font of
# its own (CHECK_OPTIONS --font, relative to the source folder) and adds a
# pseudo-language (PSEUDO with CHARSET_<code>), with one CMake generator:
# an entry too wide fails the build, an edited font reruns the check, and the
# pseudo-language lands in the archive in its charset.
#   font_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS CHECKTRANSLATIONS CONVTRANSLATIONS DUMPTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 checker=$5 converter=$6 dumper=$7
. "$(dirname "$0")/test_setup.sh" "$generator"
mkdir -p "$project/fonts"
printf 'msgid ""\nmsgstr ""\n"Language: de\\n"\n"Content-Type: text/plain; charset=ISO-8859-1\\n"\n\n#, max-width:40\nmsgid "Save"\nmsgstr "Speichern"\n' \
  >"$project/de.po"
cp "$source_dir/tests/fonts/fixtures/tiny.bdf" "$project/fonts/ui.bdf"
cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(font_function_test NONE)
foreach(tool mktranslations:$compiler checktranslations:$checker convtranslations:$converter)
  string(REPLACE ":" ";" pair "\${tool}")
  list(GET pair 0 name)
  list(GET pair 1 exe)
  add_executable(mktranslations::\${name} IMPORTED)
  set_target_properties(mktranslations::\${name} PROPERTIES IMPORTED_LOCATION "\${exe}")
endforeach()
set(MKTRANSLATIONS_CODEPAGE_DIR "$source_dir/codepage/maps")
include("$source_dir/cmake/mktranslations-archive.cmake")
mktranslations_add_archive(app OUTPUT translations.dat PO de.po
                           CHECK_OPTIONS --font de=fonts/ui.bdf PSEUDO xx CHARSET_xx windows-1251)
EOF
"$cmake_exe" -S "$project" -B "$build" -G "$generator" >/dev/null
if "$cmake_exe" --build "$build" >"$work/build.log" 2>&1; then
  fail "a translation wider than its max-width flag built"
fi
grep -qF 'de.po:8:16: error: translation of "Save" drawn 47 px wide, 7 px more than the 40 px that its max-width flag allows' \
  "$work/build.log" || { cat "$work/build.log"; fail "no max-width error"; }
echo ">> CHECK_OPTIONS --font with a path of the source folder fails the build on an entry too wide"

# Narrower glyphs are the only change: the font is a dependency of the check.
sleep 1
sed -i 's/^DWIDTH [0-9]* 0$/DWIDTH 1 0/' "$project/fonts/ui.bdf"
"$cmake_exe" --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the narrower font did not build"; }
archive="$build/translations.dat"
"$dumper" --po xx "$archive" >"$work/xx.po"
grep -q 'charset=pseudo-xx' "$work/xx.po" || { cat "$work/xx.po"; fail "no pseudo-language"; }
grep -qx "$(printf 'msgstr "\\[\xbd\xe0v\xe5 ~\\]"')" "$work/xx.po" ||
  { cat "$work/xx.po"; fail "the pseudo-translation of Save"; }
"$dumper" --codepage pseudo-xx "$archive" >/dev/null || fail "the archive lacks the pseudo-language's map"
echo ">> an edited font reruns the check; PSEUDO xx with CHARSET_xx windows-1251 adds the pseudo-language"
