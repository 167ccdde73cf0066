#!/usr/bin/env bash
# Builds a small project that calls mktranslations_add_archive(... PLURALS),
# alone on a file in its own 8-bit charset and with CHARSET_<code> on a UTF-8
# one, with one CMake generator, and checks that the archive holds every
# plural form and the rule, that the source's own bytes stay, and that a
# project without convtranslations stops at configure time.
#   plural_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS CONVTRANSLATIONS DUMPTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 converter=$5 dumper=$6
. "$(dirname "$0")/test_setup.sh" "$generator"
mkdir -p "$project/po"
rule='nplurals=3; plural=(n==1 ? 0 : n%10>=2 \&\& n%10<=4 \&\& (n%100<10 || n%100>=20) ? 1 : 2);'
plain_rule=${rule//\\/}
# pl in ISO-8859-2 ("plików": 0xF3), ru in UTF-8 ("файлов").
printf 'msgid ""\nmsgstr ""\n"Language: pl\\n"\n"Content-Type: text/plain; charset=ISO-8859-2\\n"\n"Plural-Forms: %s\\n"\n\nmsgid "%%d file"\nmsgid_plural "%%d files"\nmsgstr[0] "%%d plik"\nmsgstr[1] "%%d pliki"\nmsgstr[2] "%%d plik\xf3w"\n' \
  "$plain_rule" >"$project/po/pl.po"
printf 'msgid ""\nmsgstr ""\n"Language: ru\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Plural-Forms: %s\\n"\n\nmsgid "%%d file"\nmsgid_plural "%%d files"\nmsgstr[0] "%%d \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb"\nmsgstr[1] "%%d \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd0\xb0"\nmsgstr[2] "%%d \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd0\xbe\xd0\xb2"\n' \
  "$plain_rule" >"$project/po/ru.po"

write_project() {
  cat >"$project/CMakeLists.txt" <<EOF2
cmake_minimum_required(VERSION 3.25)
project(plural_function_test NONE)
add_executable(mktranslations::mktranslations IMPORTED)
set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION "$compiler")
$2
set(MKTRANSLATIONS_CODEPAGE_DIR "$source_dir/codepage/maps")
include("$source_dir/cmake/mktranslations-archive.cmake")
$1
EOF2
}
converter_target="add_executable(mktranslations::convtranslations IMPORTED)
set_target_properties(mktranslations::convtranslations PROPERTIES IMPORTED_LOCATION \"$converter\")"

write_project 'mktranslations_add_archive(app OUTPUT translations.dat PO po/pl.po po/ru.po
                           CODEPAGES "${MKTRANSLATIONS_CODEPAGE_DIR}/iso-8859-2.cp" PLURALS CHARSET_ru windows-1251)' \
  "$converter_target"
"$cmake_exe" -S "$project" -B "$build" -G "$generator" >/dev/null
"$cmake_exe" --build "$build" >/dev/null
archive="$build/translations.dat"
[ -f "$archive" ] || fail "no archive"
# The prepared pl.po starts with the source's bytes.
prepared="$build/mktranslations/app/po/pl.po"
size=$(wc -c <"$project/po/pl.po")
cmp -s -n "$size" "$prepared" "$project/po/pl.po" || fail "the prepared pl.po changed the source's bytes"
for code in pl ru; do
  dump=$("$dumper" --po "$code" "$archive")
  forms=$(grep -c "$(printf '^msgctxt "\x04[012]\x04"$')" <<<"$dump" || true)
  [ "$forms" = 3 ] || { printf '%s\n' "$dump"; fail "$code: $forms form entries, not 3"; }
  # The dump wraps the rule's long line.
  grep -A3 -xF 'msgid "Plural-Forms"' <<<"$dump" | tr -d '"\n' | grep -qF "msgstr $plain_rule" ||
    { printf '%s\n' "$dump"; fail "$code: no rule"; }
done
"$dumper" --po pl "$archive" | grep -qx "$(printf 'msgstr "%%d plik\xf3w"')" || fail "pl's last form"
"$dumper" --po ru "$archive" | grep -qx "$(printf 'msgstr "%%d \xf4\xe0\xe9\xeb\xee\xe2"')" || fail "ru's last form"
echo ">> PLURALS alone and with CHARSET_ru: every form and the rule in the archive"

# PLURALS needs the converter.
write_project 'mktranslations_add_archive(a OUTPUT t.dat PO po/pl.po PLURALS)' ""
if "$cmake_exe" -S "$project" -B "$work/bad" -G "$generator" >"$work/bad.log" 2>&1; then
  fail "configured PLURALS without convtranslations"
fi
grep -qF "PLURALS needs the target" "$work/bad.log" ||
  { cat "$work/bad.log"; fail "no message for PLURALS without convtranslations"; }
echo ">> PLURALS without convtranslations stops at configure time"
