# Sourced by the tests of this folder with the CMake generator as $1: skips
# the test when that generator's tool is missing (generator_tool.sh), makes
# the scratch folder $work, removed at exit, with the paths $project and
# $build inside it (both with a space, as users' paths may have), and fail,
# which ends the test with its message.
. "$(dirname "${BASH_SOURCE[0]}")/generator_tool.sh" "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

project="$work/the project"
build="$work/the build"
