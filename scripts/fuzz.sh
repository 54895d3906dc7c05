#!/usr/bin/env bash
# Runs libFuzzer targets built in BUILD (see tests/fuzz/CMakeLists.txt).
#   fuzz.sh run BUILD SECONDS JOBS [target...]   fuzz each target (all without names) for SECONDS,
#                                                 JOBS at a time, and print what each one did
#   fuzz.sh merge BUILD [target...]               add to tests/fuzz/corpus/<target> the fewest inputs
#                                                 of the runs' corpus that cover what it adds
#   fuzz.sh peers TEST_BUILD CASES                the archive reader against unzip, zipfile, 7z and
#                                                 bsdtar: CASES seeded mutations in each of four shards
# A run keeps its corpus in BUILD/fuzz-corpus/<target> (seeded from tests/fuzz/corpus/<target>)
# and saves inputs that crash, leak, hang or run out of memory in BUILD/fuzz-crashes/<target>/.
set -uo pipefail
cd "$(dirname "$0")/.."
usage() {
  echo "usage: fuzz.sh run BUILD SECONDS JOBS [target...] | merge BUILD [target...] | peers TEST_BUILD CASES" >&2
  exit 2
}
if [ $# -eq 3 ] && [ "$1" = peers ]; then
  # The long seeded run of the archive test in the sanitizer build (seeds 59000-59003).
  program=$(realpath -m "$2")/tests/tindrove_tests
  [ -x "$program" ] || { echo "archive peers: no program $program" >&2; exit 1; }
  VOSTREL_ARCHIVE_CASES=$3 "$program" --gtest_filter='Shards/ArchiveMutations.*' --gtest_brief=1
  exit
fi
[ $# -ge 2 ] && { [ "$1" = run ] || [ "$1" = merge ]; } || usage
mode=$1 build=$(realpath -m "$2")
shift 2
seeds=$PWD/tests/fuzz/corpus
dicts=$PWD/tests/fuzz/dict
limits=(-rss_limit_mb=2048 -timeout=10)

targets() {
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; return; fi
  for f in "$seeds"/../*_fuzz.cpp; do basename "$f" _fuzz.cpp; done
}

program() {
  local p="$build/tests/fuzz/$1_fuzz"
  [ -x "$p" ] || { echo "$1: no program $p" >&2; return 1; }
  echo "$p"
}

dict() { [ -f "$dicts/$1.dict" ] && echo "-dict=$dicts/$1.dict"; }

# The engine's XML readers get inputs long enough to nest past the depth limit (256) many times
# over and to hold thousands of elements; libFuzzer's default stays near the longest seed.
max_len() {
  case "$1" in
    check_reply | client_list | engine_config | settings_file | data_request) echo "-max_len=262144" ;;
  esac
}

# One target: fuzz, then one line of figures (and the saved inputs of any fault).
run_one() {
  local t=$1 seconds=$2 p
  p=$(program "$t") || return 1
  local work="$build/fuzz-corpus/$t" crashes="$build/fuzz-crashes/$t" log="$build/fuzz-logs/$t.log"
  mkdir -p "$work" "$crashes" "$(dirname "$log")"
  "$p" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/" $(dict "$t") $(max_len "$t") \
    "$work" "$seeds/$t" >"$log" 2>&1
  local rc=$?
  local execs cov ft files bytes found
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  files=$(find "$work" -type f | wc -l)
  bytes=$(du -sb "$work" | cut -f1)
  found=$(find "$crashes" -type f -newer "$log.start" 2>/dev/null | tr '\n' ' ')
  printf '%-14s %12s execs  cov %6s  ft %7s  corpus %5s files %9s bytes' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$files" "$bytes"
  if [ $rc -ne 0 ] || [ -n "$found" ]; then
    printf '  FAULT (log %s): %s\n' "$log" "${found:-see the log}"
    grep -m3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|ALARM|wx assertion)' "$log" | sed 's/^/    /'
    return 1
  fi
  printf '\n'
}

# One Xvfb for the targets that need a display (see tests/fuzz/loader_fuzz.cpp).
mkdir -p "$build/fuzz-logs"
export VOSTREL_DISPLAY_FILE="$build/fuzz-logs/xvfb.$$.display"
tests/support/xvfb.sh start "$VOSTREL_DISPLAY_FILE" || exit 1
trap 'tests/support/xvfb.sh stop "$VOSTREL_DISPLAY_FILE"' EXIT

case "$mode" in
  run)
    seconds=$1 jobs=$2
    shift 2
    mkdir -p "$build/fuzz-logs"
    status=0 running=0
    for t in $(targets "$@"); do
      touch "$build/fuzz-logs/$t.log.start"
      run_one "$t" "$seconds" &
      running=$((running + 1))
      if [ "$running" -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
      fi
    done
    while [ "$running" -gt 0 ]; do
      wait -n || status=1
      running=$((running - 1))
    done
    exit $status
    ;;
  merge)
    for t in $(targets "$@"); do
      p=$(program "$t") || exit 1
      # Into the seeds themselves: they and every input that once failed stay, and only what
      # reaches new edges joins them (counting edges alone keeps the committed corpus small).
      mkdir -p "$build/fuzz-crashes/$t"
      "$p" "${limits[@]}" -merge=1 -use_counters=0 -artifact_prefix="$build/fuzz-crashes/$t/" "$seeds/$t" "$build/fuzz-corpus/$t" >"$build/fuzz-logs/$t.merge.log" 2>&1 || exit 1
      echo "$t: $(find "$seeds/$t" -type f | wc -l) files, $(du -sb "$seeds/$t" | cut -f1) bytes"
    done
    ;;
esac
