#!/usr/bin/env bash
# Builds a small application that uses mktranslations the way a project
# takes it, and runs it: the loader linked, an archive compiled by
# mktranslations_add_archive() and embedded with EMBED, one lookup printed
# from the embedded bytes and one from the archive file. The application
# enables only C, only CXX, or both; mktranslations comes installed (into a
# prefix of this test, from the build under test), by add_subdirectory() or
# by FetchContent.
#   consumer_test.sh CMAKE GENERATOR SOURCE_DIR BINARY_DIR HOW LANGUAGES
# HOW is installed, add_subdirectory or fetchcontent; LANGUAGES is C, CXX or
# C+CXX. Exits 77 when the generator's build tool is not on PATH.
set -euo pipefail
cmake_exe=$1 generator=$2 source_dir=$3 binary_dir=$4 how=$5 languages=$6

. "$(dirname "$0")/test_setup.sh" "$generator"

app="$work/app"
mkdir -p "$app/po"
cp "$source_dir/examples/app/po/pl.po" "$source_dir/examples/app/po/iso-8859-2.cp" "$app/po/"

# One program per language set. The C++ one uses the C++ wrapper, the C one
# the C interface; both print the Polish "Load game" from the embedded
# archive, then from the file named on the command line.
cat >"$app/lookup.c" <<'EOF'
#include "app_translations.h"
#include <mktranslations/mkt_loader.h>

#include <stdio.h>

static int show(mkt_archive* archive, const char* what) {
    long language;
    const char* text;
    size_t length = 0;
    if (!mkt_is_loaded(archive)) {
        fprintf(stderr, "%s: %s\n", what, mkt_error(archive));
        mkt_close(archive);
        return 1;
    }
    language = mkt_find_language(archive, "pl");
    text = language < 0 ? NULL : mkt_lookup(archive, (size_t)language, "Load game", NULL, &length);
    printf("%s: %.*s\n", what, (int)length, text ? text : "");
    mkt_close(archive);
    return text ? 0 : 1;
}

int lookup_both(const char* path) {
    if (show(mkt_open_view(app_translations_data, app_translations_size), "embedded") != 0) {
        return 1;
    }
    return show(mkt_open(path), "file");
}
EOF
cat >"$app/main.c" <<'EOF'
int lookup_both(const char* path);

int main(int argc, char** argv) { return argc == 2 ? lookup_both(argv[1]) : 2; }
EOF
cat >"$app/main.cpp" <<'EOF'
#include "app_translations.h"
#include <mktranslations/TranslationArchive.h>

#include <iostream>
#include <memory>
#include <string_view>

namespace {

int show(std::unique_ptr<mkt::loader::TranslationArchive> archive, const mkt::loader::LoadError& error,
         const char* what) {
    if (!archive) {
        std::cerr << what << ": " << error.message() << "\n";
        return 1;
    }
    auto language = archive->findLanguage("pl");
    auto text = language ? archive->lookup(*language, "Load game") : std::nullopt;
    std::cout << what << ": " << text.value_or("") << "\n";
    return text ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    mkt::loader::LoadError error;
    const auto* data = reinterpret_cast<const char*>(app_translations_data);
    if (show(mkt::loader::TranslationArchive::fromView(std::string_view(data, app_translations_size), error),
             error, "embedded") != 0) {
        return 1;
    }
    return show(mkt::loader::TranslationArchive::open(argv[1], error), error, "file");
}
EOF

case "$languages" in
  C) project_languages="C" sources="main.c lookup.c" ;;
  CXX) project_languages="CXX" sources="main.cpp" ;;
  C+CXX) project_languages="C CXX" sources="main.c lookup.c" ;;
  *) fail "unknown languages $languages" ;;
esac
{
  echo "cmake_minimum_required(VERSION 3.25)"
  echo "project(consumer LANGUAGES $project_languages)"
  case "$how" in
    installed) ;;
    add_subdirectory) echo "add_subdirectory(\"$source_dir\" mktranslations)" ;;
    fetchcontent)
      echo "include(FetchContent)"
      echo "FetchContent_Declare(mktranslations SOURCE_DIR \"$source_dir\")"
      echo "FetchContent_MakeAvailable(mktranslations)"
      ;;
    *) fail "unknown way $how" ;;
  esac
  echo "find_package(mktranslations 1.0 REQUIRED)"
  echo "add_executable(app $sources)"
  echo "target_link_libraries(app PRIVATE mktranslations::loader)"
  echo "mktranslations_add_archive(app_translations OUTPUT translations.dat"
  echo "  PO po/pl.po CODEPAGES po/iso-8859-2.cp EMBED app)"
  # The mixed project links a C++ program too, through the same function.
  if [ "$languages" = C+CXX ]; then
    echo "add_executable(app_cxx main.cpp)"
    echo "target_link_libraries(app_cxx PRIVATE mktranslations::loader)"
    echo "mktranslations_add_archive(app_translations_cxx OUTPUT cxx/translations.dat"
    echo "  PO po/pl.po CODEPAGES po/iso-8859-2.cp EMBED app_cxx)"
    echo "target_compile_definitions(app_cxx PRIVATE app_translations_data=app_translations_cxx_data"
    echo "  app_translations_size=app_translations_cxx_size)"
    echo "target_include_directories(app_cxx PRIVATE \"\${CMAKE_CURRENT_BINARY_DIR}/header\")"
    echo "file(WRITE \"\${CMAKE_CURRENT_BINARY_DIR}/header/app_translations.h\""
    echo "  \"#include \\\"app_translations_cxx.h\\\"\\n\")"
  fi
} >"$app/CMakeLists.txt"

prefix_args=()
if [ "$how" = installed ]; then
  "$cmake_exe" --install "$binary_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "install of $binary_dir"; }
  prefix_args=(-DCMAKE_PREFIX_PATH="$work/prefix")
fi
# The subproject is built unoptimised, which is quickest; GoogleTest is
# never looked for.
"$cmake_exe" -S "$app" -B "$work/build" -G "$generator" "${prefix_args[@]}" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure ($how, $languages, $generator)"; }
targets=(app)
[ "$languages" = C+CXX ] && targets+=(app_cxx)
"$cmake_exe" --build "$work/build" -j2 --target "${targets[@]}" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "build ($how, $languages, $generator)"; }

# The archive's Polish text is ISO-8859-2: "Wczytaj gr" and e with ogonek.
expected=$(printf 'embedded: Wczytaj gr\352\nfile: Wczytaj gr\352')
for target in "${targets[@]}"; do
  archive="$work/build/translations.dat"
  [ "$target" = app_cxx ] && archive="$work/build/cxx/translations.dat"
  out=$("$work/build/$target" "$archive") || fail "$target failed ($how, $languages, $generator)"
  [ "$out" = "$expected" ] || fail "$target printed \"$out\" ($how, $languages, $generator)"
done
# The header and source EMBED generates, beside the archive's own folder.
header="$work/build/mktranslations/app_translations/embed/app_translations.h"
[ -s "$header" ] || fail "EMBED wrote no header ($how, $languages, $generator)"
echo "$how, $languages, $generator: the embedded archive and the file give the same translation"
