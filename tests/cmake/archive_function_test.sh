#!/usr/bin/env bash
# Builds small projects that call mktranslations_add_archive() with one CMake
# generator and checks what the build does: the archives equal a direct run
# of the compiler, an edited PO file rebuilds its archive and nothing else, a
# second build runs nothing, a failing compiler or check fails the build and
# keeps the old archive, EMBED compiles the archive into a program, and wrong
# calls stop at configure time. The compiler
# and the check run through wrappers that log every call.
#   archive_function_test.sh CMAKE GENERATOR SOURCE_DIR MKTRANSLATIONS CHECKTRANSLATIONS
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 compiler=$4 checker=${5:-}
. "$(dirname "$0")/test_setup.sh" "$generator"

# Inputs in folders whose names hold spaces.
log="$work/calls.log"
mkdir -p "$project/po files" "$project/maps"
cp "$source_dir/examples/de.po" "$project/po files/de.po"
cp "$source_dir/examples/pl.po" "$project/po files/pl.po"
cp "$source_dir/examples/fr.po" "$project/fr.po"
cp "$source_dir/examples/iso-8859-2.cp" "$project/maps/iso-8859-2.cp"

# Each wrapper logs its call as one line in one write, so that calls that a
# parallel build runs at once do not mix their lines.
cat >"$work/mktranslations" <<EOF
#!/usr/bin/env bash
line="mktranslations \$PWD|\$(printf '%s|' "\$@")"
printf '%s\n' "\$line" >>"$log"
exec "$compiler" "\$@"
EOF
# The check fails when an input holds CHECK-FAILS, as checktranslations
# --werror does on a warning.
cat >"$work/checktranslations" <<EOF
#!/usr/bin/env bash
line="checktranslations|\$(printf '%s|' "\$@")"
printf '%s\n' "\$line" >>"$log"
for arg in "\$@"; do
  [ -f "\$arg" ] && grep -q CHECK-FAILS "\$arg" && { echo "\$arg:1: warning: check fails"; exit 1; }
done
exit 0
EOF
chmod +x "$work/mktranslations" "$work/checktranslations"

# What find_package(mktranslations) provides, with the wrappers as commands.
preamble() {
  cat <<EOF
cmake_minimum_required(VERSION 3.25)
project(archive_function_test NONE)
add_executable(mktranslations::mktranslations IMPORTED)
set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION "$work/mktranslations")
include("$source_dir/cmake/mktranslations-archive.cmake")
EOF
}
{
  preamble
  cat <<EOF
add_executable(mktranslations::checktranslations IMPORTED)
set_target_properties(mktranslations::checktranslations PROPERTIES IMPORTED_LOCATION "$work/checktranslations")
mktranslations_add_archive(plain OUTPUT translations.dat
  PO "po files/de.po" "\${CMAKE_CURRENT_SOURCE_DIR}/po files/pl.po" CODEPAGES maps/iso-8859-2.cp)
mktranslations_add_archive(renamed OUTPUT "out dir/game.dat" PO fr.po CHECK
  INSTALL_DESTINATION "share/the game")
EOF
} >"$project/CMakeLists.txt"

"$cmake_exe" -S "$project" -B "$build" -G "$generator" -DCMAKE_INSTALL_PREFIX="$work/prefix" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
build_all() { "$cmake_exe" --build "$build" >"$work/build.log" 2>&1; }
calls() { [ -f "$log" ] && wc -l <"$log" || echo 0; }
: >"$log"

build_all || { cat "$work/build.log"; fail "first build"; }
plain="$build/translations.dat"
renamed="$build/out dir/game.dat"
expected="$work/expected"
mkdir -p "$expected/plain" "$expected/renamed"
(cd "$expected/plain" && "$compiler" "$project/po files/de.po" "$project/po files/pl.po" \
  "$project/maps/iso-8859-2.cp")
(cd "$expected/renamed" && "$compiler" "$project/fr.po")
cmp "$plain" "$expected/plain/translations.dat" || fail "plain archive differs from a direct run"
cmp "$renamed" "$expected/renamed/translations.dat" || fail "renamed archive differs from a direct run"
[ ! -e "$build/out dir/translations.dat" ] || fail "translations.dat left beside the renamed archive"
grep -qxF "mktranslations $build|$project/po files/de.po|$project/po files/pl.po|$project/maps/iso-8859-2.cp|" "$log" ||
  { cat "$log"; fail "the compiler did not run in the output's folder with absolute paths"; }
grep -qxF "checktranslations|--brief|--|$project/fr.po|" "$log" ||
  { cat "$log"; fail "CHECK did not run checktranslations --brief on the inputs"; }
check_line=$(grep -n '^checktranslations|' "$log" | cut -d: -f1)
compile_line=$(grep -n "^mktranslations $build/mktranslations/renamed|" "$log" | cut -d: -f1)
[ "$(calls)" -eq 3 ] && [ "$check_line" -lt "$compile_line" ] ||
  { cat "$log"; fail "expected the check, then the two compiles, each once"; }

# A second build runs nothing.
before=$(calls)
build_all || fail "second build"
[ "$(calls)" -eq "$before" ] || { cat "$log"; fail "a second build ran the compiler again"; }

# Editing one PO file rebuilds its archive and leaves the other alone.
cp -p "$renamed" "$work/renamed.before"
sleep 1
touch "$project/po files/pl.po"
: >"$log"
build_all || fail "build after touching pl.po"
[ "$(calls)" -eq 1 ] && grep -q "^mktranslations $build|" "$log" ||
  { cat "$log"; fail "touching pl.po did not rebuild exactly its archive"; }
[ "$renamed" -ot "$plain" ] || fail "the renamed archive was rewritten"
cmp "$plain" "$expected/plain/translations.dat" || fail "rebuilt archive differs"

# A compiler failure (a charset without a map) fails the build; the old
# archive stays, and the next build tries again.
cp "$plain" "$work/plain.before"
sed -i 's/charset=ISO-8859-1/charset=UTF-8/' "$project/po files/de.po"
if build_all; then fail "the build passed although the compiler failed"; fi
grep -q 'No codepage mapping for codepage "UTF-8" present' "$work/build.log" ||
  { cat "$work/build.log"; fail "the compiler's message is not in the build output"; }
cmp "$plain" "$work/plain.before" || fail "a failed compile changed the old archive"
: >"$log"
if build_all; then fail "the failed archive was taken as up to date"; fi
[ "$(calls)" -eq 1 ] || fail "the build after a failure did not retry the compiler"
cp "$source_dir/examples/de.po" "$project/po files/de.po"
build_all || { cat "$work/build.log"; fail "build after mending de.po"; }
cmp "$plain" "$expected/plain/translations.dat" || fail "archive after mending de.po differs"

build_all || { cat "$work/build.log"; fail "build after mending de.po"; }
cmp "$plain" "$expected/plain/translations.dat" || fail "archive after mending de.po differs"

# A failing check stops the build before the compiler runs.
echo "# CHECK-FAILS" >>"$project/fr.po"
: >"$log"
if build_all; then fail "the build passed although the check failed"; fi
grep -q "check fails" "$work/build.log" || fail "the check's output is not in the build output"
[ "$(calls)" -eq 1 ] && grep -q '^checktranslations|' "$log" ||
  { cat "$log"; fail "the compiler ran after a failed check"; }
cmp "$renamed" "$work/renamed.before" || fail "a failed check changed the old archive"
sed -i '/CHECK-FAILS/d' "$project/fr.po"
build_all || { cat "$work/build.log"; fail "build after the fixes"; }

# INSTALL_DESTINATION installs the archive under its own name.
"$cmake_exe" --install "$build" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
cmp "$work/prefix/share/the game/game.dat" "$renamed" || fail "installed archive differs"

# EMBED: the archive's bytes compiled into a C program, which opens them
# with mkt_open_view; an edited PO file regenerates the source and
# recompiles it alone, and a second build does nothing.
embed="$work/embed project"
embed_build="$work/embed build"
mkdir -p "$embed"
cp "$source_dir/examples/pl.po" "$source_dir/examples/iso-8859-2.cp" "$embed/"
cat >"$embed/main.c" <<'EOF2'
#include "loader/mkt_loader.h"
#include "game_translations.h"
#include <stdio.h>
int main(int argc, char** argv) {
    mkt_archive* archive = mkt_open_view(game_translations_data, game_translations_size);
    char text[64];
    FILE* out = fopen(argv[argc - 1], "wb");
    fwrite(game_translations_data, 1, game_translations_size, out);
    fclose(out);
    mkt_lookup_code_utf8(archive, "pl", "Open", "menu", text, sizeof text);
    printf("%s %d %s\n", mkt_is_loaded(archive) ? "loaded" : mkt_error(archive),
           (int)((size_t)game_translations_data % 16), text);
    mkt_close(archive);
    return 0;
}
EOF2
{
  echo "cmake_minimum_required(VERSION 3.25)"
  echo "project(embed_test C)"
  echo "add_executable(mktranslations::mktranslations IMPORTED)"
  echo "set_target_properties(mktranslations::mktranslations PROPERTIES IMPORTED_LOCATION \"$work/mktranslations\")"
  echo "include(\"$source_dir/cmake/mktranslations-archive.cmake\")"
  echo "add_executable(game main.c \"$source_dir/loader/mkt_loader.c\" \"$source_dir/loader/plural/mkt_plural.c\")"
  echo "target_include_directories(game PRIVATE \"$source_dir\")"
  echo "mktranslations_add_archive(game_translations OUTPUT game.dat PO pl.po CODEPAGES iso-8859-2.cp EMBED game)"
} >"$embed/CMakeLists.txt"
"$cmake_exe" -S "$embed" -B "$embed_build" -G "$generator" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure of the EMBED project"; }
build_embed() { "$cmake_exe" --build "$embed_build" >"$work/build.log" 2>&1; }
build_embed || { cat "$work/build.log"; fail "build of the EMBED project"; }
[ "$("$embed_build/game" "$work/embedded.dat")" = "loaded 0 Otw$(printf '\303\263')rz" ] ||
  fail "the embedded archive gives $("$embed_build/game" "$work/embedded.dat")"
cmp "$work/embedded.dat" "$embed_build/game.dat" || fail "the embedded bytes differ from the archive"
build_embed || fail "second build of the EMBED project"
grep -q "Embedding" "$work/build.log" && fail "a second build embedded the archive again"
sleep 1
touch "$embed/pl.po"
: >"$log"
build_embed || { cat "$work/build.log"; fail "build after touching the embedded pl.po"; }
[ "$(calls)" -eq 1 ] || { cat "$log"; fail "touching pl.po did not rerun the compiler once"; }
grep -q "Embedding game.dat into game" "$work/build.log" || { cat "$work/build.log"; fail "touching pl.po did not embed again"; }
grep -q "main.c" "$work/build.log" && { cat "$work/build.log"; fail "touching pl.po recompiled main.c"; }
"$embed_build/game" "$work/embedded.dat" >/dev/null && cmp "$work/embedded.dat" "$embed_build/game.dat" ||
  fail "the embedded bytes differ from the rebuilt archive"

# Calls that would lose a file or cannot work stop at configure time.
while IFS='|' read -r call message; do
  bad="$work/bad"
  rm -rf "$bad" "$work/bad-build"
  mkdir -p "$bad"
  cp "$project/fr.po" "$bad/fr.po"
  { preamble; echo "$call"; } >"$bad/CMakeLists.txt"
  if "$cmake_exe" -S "$bad" -B "$work/bad-build" -G "$generator" >"$work/bad.log" 2>&1; then
    fail "configure accepted: $call"
  fi
  # CMake wraps long messages over lines.
  tr -s ' \n' '  ' <"$work/bad.log" | grep -qF "$message" || { cat "$work/bad.log"; fail "no \"$message\" for: $call"; }
done <<'EOF'
mktranslations_add_archive(a OUTPUT a.dat PO fr.po.bak)|"fr.po.bak" is listed under PO but does not end in "po"
mktranslations_add_archive(a OUTPUT a.dat PO fr.po CODEPAGES fr.po)|"fr.po" is listed under CODEPAGES but does not end in "cp"
mktranslations_add_archive(a OUTPUT a.dat)|PO needs at least one file
mktranslations_add_archive(a PO fr.po)|OUTPUT <path> is required
mktranslations_add_archive(a OUTPUT a.dat PO fr.po CHECK)|CHECK needs the target
mktranslations_add_archive(a OUTPUT a.dat PO fr.po CHECK_OPTIONS --werror)|CHECK needs the target
mktranslations_add_archive(a OUTPUT a.dat PO fr.po MIN_COMPLETE 50)|MIN_COMPLETE needs the target
mktranslations_add_archive(a OUTPUT a.dat PO fr.po MIN_COMPLETE lots)|MIN_COMPLETE needs a percent
mktranslations_add_archive(a LANGUAGES de OUTPUT a.dat PO fr.po)|unknown arguments: LANGUAGES
mktranslations_add_archive(a OUTPUT a.dat PO fr.po EMBED nothing)|EMBED names "nothing", which is not a target
mktranslations_add_archive(a OUTPUT a.dat PO "f;r.po")|"f;r.po" holds a ";" or a backslash
mktranslations_add_archive(a OUTPUT a.dat PO "po\\fr.po")|"po\fr.po" holds a ";" or a backslash
mktranslations_add_archive(a OUTPUT "a;b.dat" PO fr.po)|"a;b.dat" holds a ";" or a backslash
EOF
# CHECK_OPTIONS passes a project's policy before the inputs, and implies CHECK.
policy="$work/policy"
rm -rf "$policy" "$work/policy-build"
mkdir -p "$policy"
cp "$project/fr.po" "$policy/fr.po"
{
  preamble
  cat <<EOF
add_executable(mktranslations::checktranslations IMPORTED)
set_target_properties(mktranslations::checktranslations PROPERTIES IMPORTED_LOCATION "$work/checktranslations")
mktranslations_add_archive(strict OUTPUT strict.dat PO fr.po CHECK_OPTIONS --werror --ignore fuzzy)
EOF
} >"$policy/CMakeLists.txt"
: >"$log"
"$cmake_exe" -S "$policy" -B "$work/policy-build" -G "$generator" >"$work/policy.log" 2>&1 &&
  "$cmake_exe" --build "$work/policy-build" >>"$work/policy.log" 2>&1 || { cat "$work/policy.log"; fail "CHECK_OPTIONS build"; }
grep -qxF "checktranslations|--brief|--werror|--ignore|fuzzy|--|$policy/fr.po|" "$log" ||
  { cat "$log"; fail "CHECK_OPTIONS did not reach checktranslations before the inputs"; }

# MIN_COMPLETE leaves out, with a message, a PO file below the threshold,
# measured by the real checktranslations, and compiles the others.
if [ -n "$checker" ]; then
  release="$work/release"
  rm -rf "$release" "$work/release-build"
  mkdir -p "$release"
  cp "$source_dir/examples/de.po" "$source_dir/examples/fr.po" "$release/"
  printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=ASCII\\n"\n\nmsgid "Only here"\nmsgstr "Nur hier"\n' \
    >"$release/it.po"
  {
    preamble
    cat <<EOF
add_executable(mktranslations::checktranslations IMPORTED)
set_target_properties(mktranslations::checktranslations PROPERTIES IMPORTED_LOCATION "$checker")
mktranslations_add_archive(release OUTPUT release.dat PO de.po fr.po it.po MIN_COMPLETE 50)
EOF
  } >"$release/CMakeLists.txt"
  : >"$log"
  "$cmake_exe" -S "$release" -B "$work/release-build" -G "$generator" >"$work/release.log" 2>&1 &&
    "$cmake_exe" --build "$work/release-build" >>"$work/release.log" 2>&1 ||
    { cat "$work/release.log"; fail "MIN_COMPLETE build"; }
  tr -s ' \n' '  ' <"$work/release.log" |
    grep -qF "$release/it.po is left out of the archive: 11.1 % complete, below MIN_COMPLETE 50 %" ||
    { cat "$work/release.log"; fail "MIN_COMPLETE did not name the PO file it left out"; }
  grep -qxF "mktranslations $work/release-build/mktranslations/release|$release/de.po|$release/fr.po|" "$log" ||
    { cat "$log"; fail "MIN_COMPLETE did not compile the other PO files alone"; }
  mkdir -p "$expected/release"
  (cd "$expected/release" && "$compiler" "$release/de.po" "$release/fr.po")
  cmp "$work/release-build/release.dat" "$expected/release/translations.dat" ||
    fail "the MIN_COMPLETE archive differs from a direct run on the complete files"
fi

echo "mktranslations_add_archive with $generator: all checks passed"
