#!/usr/bin/env bash
# Fails when a project library defines a name in the global namespace or when
# two libraries define the same name. Only the module's extension exports, the
# version block the loader reads, program entries and Qt's resource registrars
# are global by design. Weak definitions (inline functions, templates) are
# shared by nature and left out.
# Usage: global_names.sh BUILD_DIR LIBRARY...
set -euo pipefail
build="$1"
shift
libraries=("$@")
if [[ ${#libraries[@]} -eq 0 ]]; then
    echo "no static libraries named: give the project's libraries after the build folder" >&2
    exit 1
fi
allowed='^(main|GetExtensionVersion|HttpExtensionProc|TerminateExtension|qInitResources_.*|qCleanupResources_.*|.*_version_block)$'
names="$(mktemp)"
trap 'rm -f "$names"' EXIT
for library in "${libraries[@]}"; do
    nm -C --defined-only "$library" 2>/dev/null |
        awk -v lib="${library#"$build"/}" '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print lib "\t" $0 }'
done | sort -u >"$names"
failed=0
# A name outside the project's namespaces.
while IFS=$'\t' read -r library name; do
    bare="${name#vtable for }"; bare="${bare#typeinfo for }"; bare="${bare#typeinfo name for }"
    bare="${bare#VTT for }"; bare="${bare#guard variable for }"
    bare="${bare#non-virtual thunk to }"; bare="${bare#virtual thunk to }"
    [[ "$bare" =~ ^(platform|tollmere|varnholt):: ]] && continue
    [[ "${bare%%(*}" =~ $allowed ]] && continue
    echo "global name in $library: $name"
    failed=1
done <"$names"
# A name defined in two libraries.
duplicates="$(cut -f2 "$names" | sort | uniq -d)"
if [[ -n "$duplicates" ]]; then
    while IFS= read -r name; do
        echo "defined in more than one library: $name ($(awk -F'\t' -v n="$name" '$2 == n { printf "%s ", $1 }' "$names"))"
    done <<<"$duplicates"
    failed=1
fi
[[ $failed -eq 0 ]] && echo "${#libraries[@]} libraries, every name in a project namespace, none defined twice"
exit $failed
