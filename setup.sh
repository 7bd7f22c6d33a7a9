#!/usr/bin/env bash
# One entry point for readers, developers and CI.
#
#   ./setup.sh run [ebrin options]   install what is missing, build (release), read the sample novel
#   ./setup.sh test [ctest options]  install what is missing, build (test preset: ASan + UBSan), run every test,
#                                    then print the route coverage of the sample novel's end-to-end scripts
#   ./setup.sh build [test|release]  install what is missing and build only
#   ./setup.sh fuzz [SECONDS [TARGET...]]  build the fuzz targets with clang and libFuzzer, fuzz each
#                                    for SECONDS (default 60); new inputs go to build/fuzz/corpus/,
#                                    crashes to build/fuzz/crashes/
#   ./setup.sh deps                  install what is missing only
#
# EBRIN_JOBS=N limits parallel compile and test jobs (default: every core).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

# Debian packages the build, the tests and the package generator need.
packages=(
  build-essential cmake ninja-build pkg-config git
  liblua5.2-dev libtinyxml2-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libfontconfig-dev libunibreak-dev fonts-liberation2 fonts-dejavu-core fonts-noto-cjk
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
  libcurl4-openssl-dev ca-certificates libsqlite3-dev libcpp-httplib-dev libssl-dev libcli11-dev
  libpq-dev postgresql wrk
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  default-jdk-headless
  python3 python3-pil sox
  xvfb xauth
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} Debian packages are present"
    return
  fi
  echo "setup: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs() { echo "${EBRIN_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(jobs)"
}

# Each target over its seed corpus (fuzz/<target>/corpus) and what earlier
# runs found; a crash, a leak or a time-out stops that target and is kept.
fuzz() {
  local seconds=${1:-60}
  [ $# -gt 0 ] && shift
  local targets=("$@") failed=()
  if [ ${#targets[@]} -eq 0 ]; then
    for binary in build/fuzz/fuzz/fuzz_*; do targets+=("${binary##*/fuzz_}"); done
  fi
  for name in "${targets[@]}"; do
    mkdir -p "build/fuzz/corpus/$name" "build/fuzz/crashes/$name"
    echo "setup: fuzzing $name for ${seconds} s"
    "build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/crashes/$name/" "build/fuzz/corpus/$name" "fuzz/$name/corpus" || failed+=("$name")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "setup: crashes found in ${failed[*]}: see build/fuzz/crashes/" >&2
    return 1
  fi
}

mode=${1:-run}
[ $# -gt 0 ] && shift
case "$mode" in
  deps)
    install_missing ;;
  build)
    install_missing
    build "${1:-release}" ;;
  run)
    install_missing
    build release
    exec ./build/release/app/ebrin "$@" ;;
  test)
    install_missing
    build test
    status=0
    ctest --preset test -j "$(jobs)" "$@" || status=$?
    # The route coverage of the sample novel's end-to-end scripts, merged.
    routes=(build/test/screenshots/*/coverage*.json)
    if [ -e "${routes[0]}" ]; then
      ./build/test/app/ebrin coverage "${routes[@]}" || status=$((status ? status : 1))
    fi
    exit "$status" ;;
  fuzz)
    install_missing
    build fuzz
    fuzz "$@" ;;
  *)
    echo "usage: $0 run|test|build|fuzz|deps [options]" >&2
    exit 2 ;;
esac
