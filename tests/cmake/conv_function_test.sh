#!/usr/bin/env bash
# Builds a small project with a UTF-8 gettext tree that calls
# mktranslations_add_archive(... CHARSET AUTO SUBSTITUTE DISPLAY_NAMES AUTO)
# and CHARSET_<code> with one CMake generator, and checks the archive read
# back, the languages that no map holds under each FALLBACK, that editing one PO file reruns its own conversion and the compiler
# only, and that wrong calls stop at configure time.
#   conv_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS CONVTRANSLATIONS DUMPTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 converter=$5 dumper=$6
. "$(dirname "$0")/test_setup.sh" "$generator"
log="$work/calls.log"
mkdir -p "$project/locale/de/LC_MESSAGES" "$project/locale/pl/LC_MESSAGES" "$project/locale/ru/LC_MESSAGES"
header='msgid ""
msgstr ""
"Language: LANG\n"
"Content-Type: text/plain; charset=UTF-8\n"
'
printf '%s\nmsgid "Load game"\nmsgstr "Spiel \xe2\x80\x9eladen\xe2\x80\x9c\xe2\x80\xa6"\n' "${header/LANG/de}" \
  >"$project/locale/de/LC_MESSAGES/app.po"
printf '%s\nmsgid "Load game"\nmsgstr "Wczytaj gr\xc4\x99 \xe2\x86\x92 teraz"\n' "${header/LANG/pl}" \
  >"$project/locale/pl/LC_MESSAGES/app.po"
printf '%s\nmsgid "Load game"\nmsgstr "\xd0\x97\xd0\xb0\xd0\xb3\xd1\x80\xd1\x83\xd0\xb7\xd0\xb8\xd1\x82\xd1\x8c"\n' \
  "${header/LANG/ru}" >"$project/locale/ru/LC_MESSAGES/app.po"

for tool in mktranslations:"$compiler" convtranslations:"$converter"; do
  name=${tool%%:*} exe=${tool#*:}
  cat >"$work/$name" <<EOF
#!/usr/bin/env bash
line="$name|\$(printf '%s|' "\$@")"
printf '%s\n' "\$line" >>"$log"
exec "$exe" "\$@"
EOF
  chmod +x "$work/$name"
done

write_project() {
  cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(conv_function_test NONE)
add_executable(mktranslations::mktranslations IMPORTED)
set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION "$work/mktranslations")
add_executable(mktranslations::convtranslations IMPORTED)
set_target_properties(mktranslations::convtranslations PROPERTIES IMPORTED_LOCATION "$work/convtranslations")
set(MKTRANSLATIONS_CODEPAGE_DIR "$source_dir/codepage/maps")
include("$source_dir/cmake/mktranslations-archive.cmake")
$1
EOF
}

write_project 'file(GLOB po locale/*/LC_MESSAGES/app.po)
mktranslations_add_archive(app OUTPUT translations.dat PO ${po} CHARSET AUTO SUBSTITUTE
                           DISPLAY_NAMES AUTO CHARSET_ru windows-1251)'
"$cmake_exe" -S "$project" -B "$build" -G "$generator" >/dev/null
"$cmake_exe" --build "$build" >/dev/null
archive="$build/translations.dat"
[ -f "$archive" ] || fail "no archive"
dump() { "$dumper" --po "$1" "$archive"; }
dump de | grep -qxF '"Language: Deutsch\n"' || { dump de; fail "de has no display name Deutsch"; }
dump de | grep -qx "$(printf 'msgstr "Spiel \x84laden\x93\x85"')" || { dump de; fail "de's translation"; }
dump pl | grep -qx "$(printf 'msgstr "Wczytaj gr\xea -> teraz"')" || { dump pl; fail "pl's translation"; }
dump ru | grep -q 'charset=windows-1251' || { dump ru; fail "ru is not windows-1251"; }
"$dumper" --codepage windows-1251 "$archive" >/dev/null || fail "the archive lacks windows-1251"
# de: windows-1252 holds the quotation marks and the ellipsis; pl: no Polish
# map holds the arrow, so the second round substitutes it, in ISO-8859-2.
grep -qxF "# The map windows-1252 to Unicode." "$build/mktranslations/app/maps/de/auto-de.cp" ||
  fail "auto-de is not windows-1252"
"$dumper" --codepage auto-pl "$archive" >/dev/null || fail "the archive lacks auto-pl"
echo ">> a UTF-8 gettext tree compiles with CHARSET AUTO SUBSTITUTE DISPLAY_NAMES AUTO CHARSET_ru"

# A second build runs nothing; an edited PO file reruns its own conversion
# and the compiler, nothing else.
: >"$log"
"$cmake_exe" --build "$build" >/dev/null
[ ! -s "$log" ] || { cat "$log"; fail "a second build ran a command"; }
sleep 1
printf '\nmsgid "Quit"\nmsgstr "Beenden"\n' >>"$project/locale/de/LC_MESSAGES/app.po"
"$cmake_exe" --build "$build" >/dev/null
calls=$(cut -d'|' -f1 "$log" | sort | tr '\n' ' ')
[ "$calls" = "convtranslations mktranslations " ] || { cat "$log"; fail "an edit of de ran: $calls"; }
grep -q "^convtranslations|.*de/LC_MESSAGES/app.po|" "$log" || { cat "$log"; fail "not de's conversion"; }
echo ">> one edited PO file reruns its own conversion and the compiler only"

# A character that no shipped map holds: de gets a map of its own.
printf '\nmsgid "Save"\nmsgstr "\xe4\xbf\x9d\xe5\xad\x98"\n' >>"$project/locale/de/LC_MESSAGES/app.po"
"$cmake_exe" --build "$build" >/dev/null
grep -q "^# A map made by convtranslations --to custom" "$build/mktranslations/app/maps/de/auto-de.cp" ||
  fail "auto-de is not a map of de's own"
"$dumper" --po de "$archive" | grep -q 'charset=auto-de' || fail "de is not in auto-de"
echo ">> a character that no shipped map holds gives the language a map of its own"

# Languages that no map holds (130 ideographs each, more than a map of
# their own holds) are left out, one warning each, and the build goes on.
ideographs=$(for i in $(seq 0 129); do
  cp=$((0x4E00 + i))
  printf '\\x%02x\\x%02x\\x%02x' $((0xE0 | (cp >> 12))) $((0x80 | ((cp >> 6) & 0x3F))) $((0x80 | (cp & 0x3F)))
done)
for lang in ja zh_TW; do
  mkdir -p "$project/locale/$lang/LC_MESSAGES"
  printf "%s\nmsgid \"Load game\"\nmsgstr \"$ideographs\"\n" "${header/LANG/$lang}" \
    >"$project/locale/$lang/LC_MESSAGES/app.po"
done
"$cmake_exe" -S "$project" -B "$build" >/dev/null
"$cmake_exe" --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "a language no map holds stopped the build"; }
for lang in ja zh_TW; do
  [ "$(grep -c "warning: the language \"$lang\" is left out, no output written: 130 characters that no map holds" "$work/build.log")" = 1 ] ||
    { cat "$work/build.log"; fail "not one warning for $lang"; }
  if "$dumper" --po "$lang" "$archive" >/dev/null 2>&1; then fail "$lang is in the archive"; fi
done
[ "$(grep -c 'warning:' "$work/build.log")" = 2 ] || { cat "$work/build.log"; fail "other warnings"; }
dump pl | grep -qx "$(printf 'msgstr "Wczytaj gr\xea -> teraz"')" || { dump pl; fail "pl's translation"; }
echo ">> CHARSET AUTO leaves out each language that no map holds, with one warning each"

# FALLBACK UTF-8 keeps them in UTF-8; FALLBACK ERROR fails the build.
write_project 'file(GLOB po locale/*/LC_MESSAGES/app.po)
mktranslations_add_archive(app OUTPUT translations.dat PO ${po} CHARSET AUTO SUBSTITUTE FALLBACK UTF-8)'
"$cmake_exe" -S "$project" -B "$work/utf8" -G "$generator" >/dev/null
"$cmake_exe" --build "$work/utf8" >/dev/null
for lang in ja zh_TW; do
  "$dumper" --po "$lang" "$work/utf8/translations.dat" | grep -q 'charset=UTF-8' ||
    fail "$lang is not kept in UTF-8"
done
[ "$("$dumper" --codepage utf-8 "$work/utf8/translations.dat" | grep -c '^-\{0,1\}[0-9]')" -gt 0 ] ||
  fail "the archive lacks the map utf-8"
write_project 'file(GLOB po locale/*/LC_MESSAGES/app.po)
mktranslations_add_archive(app OUTPUT translations.dat PO ${po} CHARSET AUTO SUBSTITUTE FALLBACK ERROR)'
"$cmake_exe" -S "$project" -B "$work/error" -G "$generator" >/dev/null
if "$cmake_exe" --build "$work/error" >"$work/build.log" 2>&1; then fail "FALLBACK ERROR built"; fi
grep -q "\[no-map-fits\]" "$work/build.log" || { cat "$work/build.log"; fail "no message for FALLBACK ERROR"; }
write_project 'mktranslations_add_archive(app OUTPUT translations.dat PO locale/ja/LC_MESSAGES/app.po CHARSET_ja UTF-8)'
"$cmake_exe" -S "$project" -B "$work/kept" -G "$generator" >/dev/null
"$cmake_exe" --build "$work/kept" >/dev/null
"$dumper" --po ja "$work/kept/translations.dat" | grep -q 'charset=UTF-8' || fail "CHARSET_ja UTF-8"
rm -rf "$project/locale/ja" "$project/locale/zh_TW"
echo ">> FALLBACK UTF-8 keeps them in UTF-8, FALLBACK ERROR stops the build, CHARSET_ja UTF-8 keeps ja"

# CHARSET naming a map of the project's own, listed under CODEPAGES.
mkdir -p "$project/maps"
sed 's/^-1 0 # 0x41 .*/-1 0 # the letter A of our font/' "$source_dir/codepage/maps/iso-8859-2.cp" >"$project/maps/font.cp"
write_project 'mktranslations_add_archive(own OUTPUT own.dat PO locale/pl/LC_MESSAGES/app.po CHARSET font SUBSTITUTE
                           CODEPAGES maps/font.cp)'
"$cmake_exe" -S "$project" -B "$work/own" -G "$generator" >/dev/null
"$cmake_exe" --build "$work/own" >/dev/null
"$dumper" --po pl "$work/own/own.dat" | grep -q 'charset=font' || fail "pl is not in the project's map"
echo ">> CHARSET takes a map listed under CODEPAGES"

# Wrong calls stop at configure time.
expect_configure_error() {
  write_project "$1"
  rm -rf "$work/bad"
  if "$cmake_exe" -S "$project" -B "$work/bad" -G "$generator" >"$work/bad.log" 2>&1; then
    fail "configured: $1"
  fi
  grep -qF "$2" "$work/bad.log" || { cat "$work/bad.log"; fail "no message \"$2\" for: $1"; }
}
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO locale/de/LC_MESSAGES/app.po CHARSET latin-nine)' \
  'no shipped map is named "latin-nine"'
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO locale/de/LC_MESSAGES/app.po SUBSTITUTE)' \
  'SUBSTITUTE and DISPLAY_NAMES need CHARSET'
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO locale/de/LC_MESSAGES/app.po CHARSET_de)' \
  'CHARSET_de needs a charset'
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO locale/de/LC_MESSAGES/app.po locale/de/LC_MESSAGES/app.po CHARSET AUTO)' \
  'two PO files give the language "de"'
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO locale/de/LC_MESSAGES/app.po CHARSET AUTO FALLBACK LATIN1)' \
  'FALLBACK takes UTF-8, SKIP or'
echo ">> wrong calls stop at configure time"
