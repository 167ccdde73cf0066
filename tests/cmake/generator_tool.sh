# Sourced by the tests of this folder with the CMake generator as $1: ends
# the test as skipped (status 77) when that generator's build tool is not on
# PATH, as on a machine without ninja.
case "$1" in
  Ninja) tool=ninja ;;
  "Unix Makefiles") tool=make ;;
  *) tool="" ;;
esac
if [ -n "$tool" ] && ! command -v "$tool" >/dev/null; then
  echo "$tool is not on PATH: the test with the $1 generator is skipped"
  exit 77
fi
