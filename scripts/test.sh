#!/usr/bin/env bash
# Installs what is missing, checks the code style, then builds and runs the tests through CTest
# twice: every suite on the release build (what users run), and every suite but the picture
# suites on the build with AddressSanitizer and UndefinedBehaviorSanitizer; then runs the fuzz
# targets briefly. The builds come from the presets
# "release", "asan" and "fuzz"; give names to run only those (scripts/test.sh asan).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(release asan fuzz)

bash scripts/install-deps.sh

echo "== code style"
mapfile -t sources < <(git ls-files -co --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'backend-sim/*.cpp' 'backend-sim/*.h')
if [ ${#sources[@]} -gt 0 ]; then
    clang-format --dry-run --Werror "${sources[@]}"

    # GCC 12 miscompiles a co_await inside an if/while/for/switch condition at -O1 and above
    # (the release build crashes, the sanitizer build may not): the awaited value is stored
    # first. The condition is matched with its balanced parentheses, so it may span lines.
    echo "== co_await in conditions"
    printf '%s\0' "${sources[@]}" | xargs -0 perl -0777 -ne '
        while (/\b(?:if|while|for|switch)\s*(?:constexpr\s*)?(\((?:[^()]++|(?1))*\))/g) {
            my ($cond, $at) = ($1, $-[0]);
            next unless $cond =~ /\bco_await\b/;
            my $line = 1 + (substr($_, 0, $at) =~ tr/\n//);
            print "$ARGV:$line: co_await inside a condition; store the awaited value first\n";
            $bad = 1;
        }
        END { exit($bad ? 1 : 0) }'

    # The same compiler can destroy twice a temporary that a conditional expression makes
    # inside an awaited statement (heap corruption in the release build only): such a value
    # is made in a statement of its own.
    echo "== conditional expressions in co_await statements"
    printf '%s\0' "${sources[@]}" | xargs -0 perl -0777 -ne '
        my $text = $_;
        $text =~ s/"(?:[^"\\\n]|\\.)*"/""/g; # string literals may hold a "?"
        $text =~ s{//[^\n]*}{}g;               # and so may comments
        while ($text =~ /\bco_await\b([^;{}]*);/g) {
            my ($statement, $at) = ($1, $-[0]);
            next unless $statement =~ /\?/;
            my $line = 1 + (substr($text, 0, $at) =~ tr/\n//);
            print "$ARGV:$line: conditional expression in a co_await statement; make the value first\n";
            $bad = 1;
        }
        END { exit($bad ? 1 : 0) }'
fi

# The build scripts compile through ccache when it is installed. Settings the machine already
# has are kept; otherwise paths are made relative to the checkout (so another checkout or a
# restored CI cache hits) and objects built against a precompiled header become cacheable.
if command -v ccache >/dev/null; then
    [ -n "$(ccache --get-config base_dir 2>/dev/null)" ] || export CCACHE_BASEDIR="$PWD"
    [ -n "$(ccache --get-config sloppiness 2>/dev/null)" ] ||
        export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ccache --zero-stats >/dev/null || true
fi

for preset in "${presets[@]}"; do
    if [ "$preset" = fuzz ]; then
        # The input readers under libFuzzer for a short fixed time (scripts/fuzz.sh).
        bash scripts/fuzz.sh 15
        continue
    fi
    echo "== build ($preset)"
    start=$SECONDS
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
    echo "   built in $((SECONDS - start)) s"

    echo "== tests ($preset)"
    start=$SECONDS
    ctest --preset "$preset" --parallel "$(nproc)"
    echo "   tested in $((SECONDS - start)) s"
    # A CI machine may have little disk: each build tree goes once its suites have passed
    # (the sanitizer tree alone is several gigabytes).
    if [ "${CI:-}" = true ]; then
        rm -rf "build/$preset"
    fi
done

if command -v ccache >/dev/null; then
    ccache --show-stats || true
fi
