#!/bin/sh
# Builds the reader fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) from the library's sources and runs them, seeded with the test fixtures. Not part of
# the main build.
#
#   build_and_run.sh                      build, then run every target for $FUZZ_SECONDS (240)
#   build_and_run.sh build                build only
#   build_and_run.sh run TARGET [SECONDS] run one target: tiff, jpeg, photoshop or lumraw
#
# FUZZ_OUT (default /work/build-fuzz) holds objects, binaries, corpora and crash files.
# Extra libFuzzer flags can be passed in FUZZ_FLAGS (for example "-jobs=3 -workers=3").
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
OUT=${FUZZ_OUT:-/work/build-fuzz}
CXX=${CXX_FUZZ:-clang++}
TARGETS="tiff jpeg photoshop lumraw"
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
CXXFLAGS="-std=c++20 -g -O1 -fno-omit-frame-pointer $SANITIZE"

build() {
  mkdir -p "$OUT/obj"
  for source in "$ROOT"/src/*.cpp; do
    object="$OUT/obj/$(basename "$source" .cpp).o"
    if [ ! -e "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find "$ROOT/src" "$ROOT/include" -name '*.h' -newer "$object")" ]; then
      echo "compile $(basename "$source")"
      $CXX $CXXFLAGS -fsanitize=fuzzer-no-link -I"$ROOT/include" -I"$ROOT/src" \
        -c "$source" -o "$object"
    fi
  done
  for target in $TARGETS; do
    echo "link fuzz_$target"
    $CXX $CXXFLAGS -fsanitize=fuzzer -I"$ROOT/include" -I"$ROOT/tests/support" \
      "$HERE/fuzz_$target.cpp" "$OUT"/obj/*.o -ltiff -ljpeg -lz -o "$OUT/fuzz_$target"
  done
}

# Seeds: the fixtures of the target's format; the raw reader gets two small made-up files.
seed() {
  corpus="$OUT/corpus_$1"
  mkdir -p "$corpus"
  case $1 in
    tiff) cp "$ROOT"/tests/fixtures/*.tif "$corpus"/ ;;
    jpeg) cp "$ROOT"/tests/fixtures/*.jpg "$corpus"/ ;;
    photoshop) cp "$ROOT"/tests/fixtures/*.psd "$ROOT"/tests/fixtures/*.psb "$corpus"/ ;;
    lumraw)
      # A bare whole-world image of 3 rows of 6 pixels, and a headed 4 x 2 image.
      head -c 54 /dev/urandom >"$corpus/bare_6x3"
      { printf 'LumR\0\0\0\0'
        printf '\300\146\200\0\0\0\0\0\100\126\200\0\0\0\0\0'   # west -180, north 90
        printf '\100\146\200\0\0\0\0\0\300\126\200\0\0\0\0\0'   # east 180, south -90
        printf '\0\0\0\4\0\0\0\2'                               # width 4, height 2
        head -c 80 /dev/zero
        head -c 24 /dev/urandom
      } >"$corpus/headed_4x2" ;;
  esac
}

run() {
  target=$1
  seconds=${2:-${FUZZ_SECONDS:-240}}
  seed "$target"
  mkdir -p "$OUT/crashes_$target"
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  # stderr of the libraries (libtiff and libjpeg warnings) is closed; reports still appear.
  "$OUT/fuzz_$target" "$OUT/corpus_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -close_fd_mask=2 -artifact_prefix="$OUT/crashes_$target/" ${FUZZ_FLAGS:-}
}

case ${1:-all} in
  build) build ;;
  run) shift; run "$@" ;;
  all) build; for target in $TARGETS; do run "$target"; done ;;
  *) echo "usage: $0 [build | run TARGET [SECONDS]]" >&2; exit 2 ;;
esac
