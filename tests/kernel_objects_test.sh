#!/bin/bash
# The vector kernels' objects run nothing on their own: no constructor, no .init_array, .ctors
# or .CRT$XC* entry (code that would run at start-up, before the dispatch has asked the processor
# what it runs), and no function outside their instruction set's namespace (a weak copy of an
# inline function that the linker could pick for the whole program).
# Usage: kernel_objects_test.sh OBJDUMP NM OBJECT...
set -euo pipefail

objdump=$1 nm=$2
shift 2
(($# >= 3)) || { echo "FAIL: expected the three kernel objects, got: $*" >&2; exit 1; }
status=0
for object in "$@"; do
    case $object in
        *pattern_kernel_avx512*) namespace=N_AVX3 ;;
        *pattern_kernel_avx2*) namespace=N_AVX2 ;;
        *pattern_kernel_scalar*) namespace=N_SCALAR ;;
        *) echo "FAIL: not a kernel object: $object" >&2; exit 1 ;;
    esac
    name=$(basename "$object") faults=0
    starters=$("$objdump" -h "$object" | awk '{print $2}' |
        grep -E '^\.(init_array|preinit_array|ctors)(\.|$)|^\.CRT\$XC|^\.text\.startup' || true)
    if [[ -n $starters ]]; then
        echo "FAIL: $name has code run at start-up, in: $(echo $starters)" >&2
        faults=1
    fi
    # Defined functions, global or weak (T, W, i), whose mangled name lacks the set's namespace.
    strays=$("$nm" --defined-only -g "$object" | awk '$2 ~ /^[TWi]$/ {print $3}' |
        grep -v -- "$namespace" || true)
    if [[ -n $strays ]]; then
        echo "FAIL: $name defines functions outside $namespace: $(echo $strays)" >&2
        faults=1
    fi
    if ((faults)); then
        status=1
    else
        echo "ok: $name ($namespace)"
    fi
done
exit "$status"
