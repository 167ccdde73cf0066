#!/usr/bin/env bash
# Builds a small project whose Hebrew, Arabic and German catalogs go through
# mktranslations_add_archive(... VISUAL_ORDER), VISUAL_ORDER_<code> and
# SHAPE with one CMake generator: the right-to-left languages, and only
# they, are converted with --visual-order (and --shape), the archive holds
# their lines in visual order, and wrong calls stop at configure time.
# Skipped when convtranslations was built without GNU FriBidi.
#   rtl_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS CONVTRANSLATIONS DUMPTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 converter=$5 dumper=$6
. "$(dirname "$0")/test_setup.sh" "$generator"
if "$converter" --visual-order --help 2>&1 | grep -q "unavailable"; then
  echo "convtranslations was built without GNU FriBidi: the test is skipped"
  exit 77
fi

log="$work/calls.log"
mkdir -p "$project/po"
header='msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
'
# he: "shalom %s"; ar: "la"; de: a German text with brackets.
printf '%s\nmsgid "Hello %%s"\nmsgstr "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d %%s"\n' "$header" >"$project/po/he.po"
printf '%s\nmsgid "No"\nmsgstr "\xd9\x84\xd8\xa7"\n' "$header" >"$project/po/ar.po"
printf '%s\nmsgid "No"\nmsgstr "Nein (\xc3\xa4)"\n' "$header" >"$project/po/de.po"

# convtranslations through a wrapper that logs its arguments.
{
  echo '#!/usr/bin/env bash'
  echo "printf 'convtranslations|%s\\n' \"\$(printf '%s|' \"\$@\")\" >>\"$log\""
  echo "exec \"$converter\" \"\$@\""
} >"$work/convtranslations"
chmod +x "$work/convtranslations"

write_project() {
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(rtl_function_test NONE)'
    echo 'add_executable(mktranslations::mktranslations IMPORTED)'
    echo "set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION \"$compiler\")"
    echo 'add_executable(mktranslations::convtranslations IMPORTED)'
    echo "set_target_properties(mktranslations::convtranslations PROPERTIES IMPORTED_LOCATION \"$work/convtranslations\")"
    echo "set(MKTRANSLATIONS_CODEPAGE_DIR \"$source_dir/codepage/maps\")"
    echo "include(\"$source_dir/cmake/mktranslations-archive.cmake\")"
    echo "$1"
  } >"$project/CMakeLists.txt"
}

# The logged calls that converted the language code's file.
calls_of() { grep -F "/po/$1.po|" "$log" || true; }

# VISUAL_ORDER SHAPE: he and ar, not de.
write_project 'mktranslations_add_archive(app OUTPUT translations.dat PO po/he.po po/ar.po po/de.po
                           CHARSET CUSTOM VISUAL_ORDER SHAPE)'
build="$work/build1"
rm -f "$log"
"$cmake_exe" -S "$project" -B "$build" -G "$generator" >/dev/null
"$cmake_exe" --build "$build" >/dev/null
[ -f "$build/translations.dat" ] || fail "no archive"
calls_of he | grep -qF -- "--visual-order|--shape|" || fail "he was not reordered: $(calls_of he)"
calls_of ar | grep -qF -- "--visual-order|--shape|" || fail "ar was not reordered: $(calls_of ar)"
if calls_of de | grep -qF -- "--visual-order"; then fail "de was reordered: $(calls_of de)"; fi
echo ">> VISUAL_ORDER SHAPE reorders he and ar and leaves de"

# VISUAL_ORDER_he alone, into windows-1255: he only, without --shape.
write_project 'mktranslations_add_archive(app OUTPUT translations.dat PO po/he.po po/ar.po po/de.po
                           CHARSET_he windows-1255 CHARSET_ar CUSTOM CHARSET_de windows-1252 VISUAL_ORDER_he)'
build="$work/build2"
rm -f "$log"
"$cmake_exe" -S "$project" -B "$build" -G "$generator" >/dev/null
"$cmake_exe" --build "$build" >/dev/null
calls_of he | grep -qF -- "--visual-order|" || fail "he was not reordered: $(calls_of he)"
if calls_of he | grep -qF -- "--shape"; then fail "he was shaped: $(calls_of he)"; fi
if calls_of ar | grep -qF -- "--visual-order"; then fail "ar was reordered: $(calls_of ar)"; fi
dump() { "$dumper" --po "$1" "$build/translations.dat"; }
# "%s molash": the word reversed, the directive whole and before it.
dump he | grep -qx "$(printf 'msgstr "%%s \xed\xe5\xec\xf9"')" || { dump he; fail "he's visual text"; }
echo ">> VISUAL_ORDER_he reorders he alone, in windows-1255"

expect_configure_error() {
  write_project "$1"
  rm -rf "$work/bad"
  if "$cmake_exe" -S "$project" -B "$work/bad" -G "$generator" >"$work/bad.log" 2>&1; then
    fail "configured: $1"
  fi
  grep -qF "$2" "$work/bad.log" || { cat "$work/bad.log"; fail "no message \"$2\" for: $1"; }
}
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO po/he.po VISUAL_ORDER)' \
  'VISUAL_ORDER, VISUAL_ORDER_<code> and SHAPE'
expect_configure_error 'mktranslations_add_archive(a OUTPUT t.dat PO po/he.po CHARSET AUTO SHAPE)' \
  'SHAPE needs VISUAL_ORDER'
echo ">> wrong calls stop at configure time"
