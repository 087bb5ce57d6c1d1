#!/usr/bin/env bash
# Fuzzes the readers of outside data with AFL++ under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [target|all] [seconds]
#
# target is a fuzz/<target>Fuzz.cpp, or several joined by commas (all of them
# when left out or "all"); seconds is how long each runs (600 when left out;
# 0 runs nothing and prints the table of what fuzz-out/ holds). Each target
# runs on its own core, at most PELMIRA_FUZZ_JOBS (4) at once, from its seeds
# (written by fuzz/seeds/<target>Seeds.cpp), fuzz/seeds/<target>/ and its
# regressions, with the dictionary fuzz/pelmira.dict (and fuzz/<target>.dict
# when there is one). The queue, crashes and
# hangs stay in fuzz-out/<target>/ (ignored by git); a later run resumes
# there. Crashing inputs go, minimised (afl-tmin), into fuzz/regressions/
# <target>/ once the fault is mended, where the test suite replays them.
#
# The fuzzer's classic GCC mode (afl-g++) is used: Debian 12's afl-g++-fast
# plugin does not load with its GCC, and clang has no code page 932 for the
# sources' literals.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

target=${1:-all}
seconds=${2:-600}
jobs=${PELMIRA_FUZZ_JOBS:-4}
build=${PELMIRA_FUZZ_BUILD:-$root/build-fuzz}
out=$root/fuzz-out
case $seconds in ''|*[!0-9]*) echo "seconds must be a whole number: $seconds" >&2; exit 2;; esac

report() {
  stat() { sed -n "s/^$1 *: *//p" "$2" 2>/dev/null | head -1; }
  printf '\n%-12s %12s %9s %8s %8s %6s\n' target executions execs/s corpus crashes hangs
  for name in "$@"; do
    local f=$out/$name/default/fuzzer_stats
    if [ ! -f "$f" ]; then
      printf '%-12s %s\n' "$name" "(no statistics: see $out/$name.log)"
      continue
    fi
    local execs time crashes hangs rate
    execs=$(stat execs_done "$f")
    time=$(stat run_time "$f")
    # A resumed run moves the earlier finds to crashes.<date>/ and hangs.<date>/
    # and counts from zero; the files tell the whole campaign.
    crashes=$(find "$out/$name/default" -path '*/crashes*/id:*' -type f | wc -l)
    hangs=$(find "$out/$name/default" -path '*/hangs*/id:*' -type f | wc -l)
    rate=$(( time > 0 ? execs / time : 0 ))
    printf '%-12s %12s %9s %8s %8s %6s\n' "$name" "$execs" "$rate" "$(stat corpus_count "$f")" "$crashes" "$hangs"
  done
  echo
  echo "Crashes and hangs: $out/<target>/default/{crashes,hangs}*/"
  echo "Minimise one: PELMIRA_FUZZ_WORK=/dev/shm afl-tmin -m none -i <input> -o <output> -f /dev/shm/input -- $build/fuzz/fuzz_<target> /dev/shm/input"
}

if [ "$seconds" = 0 ]; then
  if [ "$target" = all ]; then
    targets=()
    for d in "$out"/*/default; do [ -d "$d" ] && targets+=("$(basename "$(dirname "$d")")"); done
  else
    IFS=, read -r -a targets <<< "$target"
  fi
  report "${targets[@]}"
  exit 0
fi

for tool in afl-gcc afl-g++ afl-fuzz; do
  command -v $tool >/dev/null || { echo "$tool is missing (Debian package afl++)" >&2; exit 1; }
done

# --- Build -----------------------------------------------------------------
export AFL_USE_ASAN=1 AFL_USE_UBSAN=1 AFL_QUIET=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=afl-gcc CXX=afl-g++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMIRA_TESTS=OFF -DPELMIRA_BENCH=OFF -DPELMIRA_FUZZ=ON -DPELMIRA_FUZZ_AFL=ON -DPELMIRA_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" --parallel 6 --target fuzz_seed_files >/dev/null
read -r -a all_targets < <(tr ';' ' ' < "$build/fuzz/targets.txt"; echo) 
if [ "$target" = all ]; then
  targets=("${all_targets[@]}")
else
  IFS=, read -r -a targets <<< "$target"
  for t in "${targets[@]}"; do
    [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "no fuzz target $t (have: ${all_targets[*]})" >&2; exit 2; }
  done
fi
cmake --build "$build" --parallel 6 --target $(printf 'fuzz_%s ' "${targets[@]}")

# --- Run -------------------------------------------------------------------
export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_AUTORESUME=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# afl-fuzz's own sanitizer settings, and a cap on single allocations: a
# picture header that claims hundreds of MB costs the loader that much
# zeroing before it finds the file too short, which would slow a target to a
# crawl; above the cap the allocation fails and the loader refuses the file,
# as it must for a file that short.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:malloc_context_size=0:allocator_may_return_null=1:detect_odr_violation=0:handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:max_allocation_size_mb=${PELMIRA_FUZZ_MAX_ALLOCATION_MB:-64}
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:malloc_context_size=0:allocator_may_return_null=1:symbolize=0:handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0
unset AFL_QUIET
mkdir -p "$out"
shm=/dev/shm
[ -w "$shm" ] || shm=${TMPDIR:-/tmp}
run_one() {
  local name=$1
  local seeds=$build/fuzz/seeds/$name
  local inputs
  inputs=$(mktemp -d "$shm/pelmira-fuzz-$name-seeds.XXXXXX")
  # A target without seeds of its own starts from one empty input and its regressions.
  [ -d "$seeds" ] && cp "$seeds"/* "$inputs"/ 2>/dev/null || true
  [ -d "fuzz/seeds/$name" ] && cp "fuzz/seeds/$name"/* "$inputs"/ 2>/dev/null || true
  [ -d "fuzz/regressions/$name" ] && cp "fuzz/regressions/$name"/* "$inputs"/ 2>/dev/null || true
  [ -n "$(ls -A "$inputs")" ] || printf '' > "$inputs/empty"
  local dicts=(-x fuzz/pelmira.dict)
  [ -f "fuzz/$name.dict" ] && dicts+=(-x "fuzz/$name.dict")
  # The input and the reader's own copy of it lie on the memory file system.
  local work
  work=$(mktemp -d "$shm/pelmira-fuzz-$name.XXXXXX")
  PELMIRA_FUZZ_WORK=$work AFL_TMPDIR=$work \
    afl-fuzz -i "$inputs" -o "$out/$name" -f "$work/input" -m none -t 1000 -V "$seconds" "${dicts[@]}" \
      -- "$build/fuzz/fuzz_$name" "$work/input" > "$out/$name.log" 2>&1 || echo "afl-fuzz for $name ended badly: see $out/$name.log" >&2
  rm -rf "$work" "$inputs"
}

echo "Fuzzing ${targets[*]} for $seconds s each, $jobs at once; logs in $out/<target>.log"
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
  sleep 2 # lets each fuzzer take its core before the next looks for a free one
done
wait

# --- Report ----------------------------------------------------------------
report "${targets[@]}"
