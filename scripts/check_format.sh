#!/usr/bin/env bash
# Lists every C and C++ file of the project that .clang-format would change,
# and fails when there is one. Debian 12's clang-format 14 is the reference:
# other versions break some lines differently. Fix with
#     clang-format-14 -i FILE...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "check_format: clang-format-14 is missing (./test.sh installs it)" >&2
    exit 1
fi
# The project's own sources: the checked-in ones when this is a clone,
# otherwise every file under the source folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git -C "$root" ls-files -- '*.cpp' '*.h' '*.c')
else
    mapfile -t files < <(find platform core assets render timeline effects app tests tools cmake \
                              -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
fi
# One run over all of them; each file it would change is named in its errors.
status=0
output=$("$format" --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(printf '%s\n' "$output" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'check_format: not formatted as .clang-format says: %s\n' "${unformatted[@]}" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" | head -5 >&2
    echo "check_format: clang-format failed (exit $status)" >&2
    exit 1
fi
echo "check_format: ${#files[@]} files follow .clang-format"
