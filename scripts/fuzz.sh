#!/usr/bin/env bash
# Fuzzes the read-emit-save path for SECONDS seconds (default 60).
#
#   scripts/fuzz.sh [SECONDS]
#
# Builds the libFuzzer target in build/fuzz (the fuzz preset: clang++-14) and runs it with
# the fixtures of tests/data, the hostile corpus of tests/data/bad and the
# long lines of fuzz/seeds as seeds. Extra libFuzzer options may follow
# (for example -jobs=6 -workers=6 for a longer run on several cores).
# Installs nothing: clang-14 and libclang-rt-14-dev must already be there.
# New inputs go to build/fuzz/corpus, a crashing input to build/fuzz/findings.
# Every seed and every input found earlier is first replayed once as a
# regression test; then the timed run starts. TSURANE_FUZZ_SEED=N fixes
# libFuzzer's random seed (CI sets it, so a run can be repeated).
# Exits non-zero on a finding (or when the build fails).
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

(cd "$root" && cmake --preset fuzz -DTSURANE_WERROR="${TSURANE_WERROR:-OFF}" >/dev/null)
cmake --build "$build" --target fuzz_reader -j4

corpus="$build/corpus/reader"
seeds="$build/seeds/reader"
mkdir -p "$corpus" "$seeds" "$build/findings"
cp "$root"/tests/data/reader_* "$root"/tests/data/roundtrip_*.txt "$root"/tests/data/bad/*.txt "$root"/fuzz/seeds/* "$seeds"/

seedArg=()
if [[ -n ${TSURANE_FUZZ_SEED:-} ]]; then
  seedArg=(-seed="${TSURANE_FUZZ_SEED}")
fi

# The regression pass: each input once, no mutation.
echo "fuzz.sh: replaying $(ls "$seeds" | wc -l) seeds and $(ls "$corpus" | wc -l) corpus inputs"
"$build/fuzz/fuzz_reader" -runs=0 -max_len=65536 -timeout=10 -artifact_prefix="$build/findings/" "$corpus" "$seeds"

# libFuzzer writes new inputs into the first folder only; the seeds stay as they are.
"$build/fuzz/fuzz_reader" "${seedArg[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
  -dict="$root/fuzz/reader.dict" -artifact_prefix="$build/findings/" "$@" "$corpus" "$seeds"
