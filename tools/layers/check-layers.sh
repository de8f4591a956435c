#!/usr/bin/env bash
# Checks that every #include of the project's sources looks only down the layers that rules.txt
# sets out, that no two folders inside the layers its "no-circles" lines name include each other,
# and that no source files inside the folders its "no-file-circles" lines name include each other
# round a circle of any length (a header and its source file are one unit). Usage:
# check-layers.sh [ROOT] (the project root by default). Prints each include that breaks a rule,
# and each circle, and exits 1 when there is one.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "${1:-$here/../..}" && pwd)"
rules_file="$here/rules.txt"

# The folders the build searches for a quoted include, after the including file's own folder.
search_roots=(core/src framework/src LumRasterFormat/include core/tests/support LumRasterFormat/tests/support .)

rule_folders=()
rule_allowed=()
circle_free=()
file_circle_free=()
while read -r folder allowed; do
    [[ -z "$folder" || "$folder" == \#* ]] && continue
    if [[ "$folder" == no-circles ]]; then
        read -ra more <<<"$allowed"
        circle_free+=("${more[@]}")
        continue
    fi
    if [[ "$folder" == no-file-circles ]]; then
        read -ra more <<<"$allowed"
        file_circle_free+=("${more[@]}")
        continue
    fi
    rule_folders+=("$folder")
    rule_allowed+=("$allowed")
done < "$rules_file"

# Sets `rule` to the index of the rule whose folder is the longest prefix of the path, or -1.
# Every file of a folder has the same rule, so each folder is looked up once.
declare -A rule_of_folder=()
find_rule() {
    local path="$1" folder="${1%/*}/" best_len=0 i f
    if [[ -n "${rule_of_folder[$folder]+set}" ]]; then rule="${rule_of_folder[$folder]}"; return; fi
    rule=-1
    for i in "${!rule_folders[@]}"; do
        f="${rule_folders[$i]}"
        if [[ "$path" == "$f"* && ${#f} -gt $best_len ]]; then rule=$i; best_len=${#f}; fi
    done
    rule_of_folder[$folder]=$rule
}

# Sets `target` to where an include resolves, relative to the root; empty for an outside header.
# A folder's files mostly include the same headers, so each folder and name is resolved once.
declare -A resolved=()
resolve() {
    local dir="$1" name="$2" r
    if [[ -n "${resolved[$dir/$name]+set}" ]]; then target="${resolved[$dir/$name]}"; return; fi
    target=""
    if [[ -f "$root/$dir/$name" ]]; then target="$dir/$name"
    else
        for r in "${search_roots[@]}"; do
            if [[ -f "$root/$r/$name" ]]; then target="$r/$name"; break; fi
        done
    fi
    if [[ -n "$target" ]]; then
        target="${target#./}"
        if [[ "$target" == *..* || "$target" == *./* ]]; then
            target="$(realpath -m --relative-to="$root" "$root/$target")"
        fi
    fi
    resolved[$dir/$name]="$target"
}

allows() {
    local allowed="$1" a ok=1
    for a in $allowed; do
        if [[ "$a" == !* ]]; then
            [[ "$target" == "${a#!}"* ]] && return 1
        elif [[ "$target" == "$a"* ]]; then
            ok=0
        fi
    done
    return $ok
}

# Whether a path lies in a layer whose folders may not include each other.
in_circle_free() {
    local p
    for p in "${circle_free[@]}"; do [[ "$1" == "$p"* ]] && return 0; done
    return 1
}

# The same header is included from many files of one layer, so each rule's verdict on a target,
# and each folder's place in or out of the circle-free layers, is worked out once.
declare -A verdict=() circle_free_folder=()
allowed_by_rule() {
    local key="$rule $target"
    if [[ -z "${verdict[$key]+set}" ]]; then
        if allows "${rule_allowed[$rule]}"; then verdict[$key]=0; else verdict[$key]=1; fi
    fi
    return "${verdict[$key]}"
}
folder_in_circle_free() {
    if [[ -z "${circle_free_folder[$1]+set}" ]]; then
        if in_circle_free "$1/"; then circle_free_folder[$1]=0; else circle_free_folder[$1]=1; fi
    fi
    return "${circle_free_folder[$1]}"
}

# Whether a file lies where no files may include each other round a circle.
in_file_circle_free() {
    local p
    for p in "${file_circle_free[@]}"; do [[ "$1" == "$p"* ]] && return 0; done
    return 1
}

# The includes between units (a file's path without its extension) where files may not include
# each other round a circle: "from to" -> "file:line includes name", one per pair.
declare -A unit_edges=()

# One include per pair of folders (the including file's and the included file's), for the circle
# check: "from to" -> "file:line includes name".
declare -A folder_edges=()

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"]'
violations=0
cd "$root"
files=()
while IFS= read -r -d '' rel; do
    rel="${rel#./}"
    find_rule "$rel"
    if (( rule < 0 )); then
        echo "$rel: no layer rule covers this folder" >&2
        violations=$((violations + 1))
        continue
    fi
    files+=("$rel")
done < <(find platform core projections framework LumRasterFormat tools bench \
             -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.c' \) \
             -not -path 'tools/layers/fixtures/*' -print0 2>/dev/null)

# Reading every line in the shell is what made this check slow; one grep over all files hands
# over only the include lines in the files' order, each as two lines, the file and "line:text"
# (no source path holds a newline). They go through a file, not a pipe, and are read a line at a
# time: the shell reads a pipe, or up to any other delimiter, one byte a call.
includes="$(mktemp)"
trap 'rm -f "$includes"' EXIT
if (( ${#files[@]} > 0 )); then
    { grep -aHnZE "$include_pattern" -- "${files[@]}" || true; } | tr '\0' '\n' >"$includes"
fi
while IFS= read -r rel && IFS= read -r numbered; do
    line="${numbered%%:*}"
    text="${numbered#*:}"
    [[ "$text" =~ $include_pattern ]] || continue
    find_rule "$rel"
    dir="${rel%/*}"
    name="${BASH_REMATCH[1]}"
    resolve "$dir" "$name"
    [[ -z "$target" ]] && continue
    if ! allowed_by_rule; then
        echo "$rel:$line: includes \"$name\" ($target), outside what ${rule_folders[$rule]} may use" >&2
        violations=$((violations + 1))
    fi
    to="${target%/*}"
    if [[ "$to" != "$dir" ]] && folder_in_circle_free "$dir" && folder_in_circle_free "$to"; then
        key="$dir/ $to/"
        [[ -n "${folder_edges[$key]+set}" ]] || folder_edges[$key]="$rel:$line includes \"$name\""
    fi
    if (( ${#file_circle_free[@]} > 0 )) && in_file_circle_free "$rel" && in_file_circle_free "$target"; then
        from_unit="${rel%.*}"
        to_unit="${target%.*}"
        key="$from_unit $to_unit"
        if [[ "$from_unit" != "$to_unit" && -z "${unit_edges[$key]+set}" ]]; then
            unit_edges[$key]="$rel:$line includes \"$name\""
        fi
    fi
done <"$includes"

# Two folders that include each other are one piece that reads as two: report each such pair once.
for key in "${!folder_edges[@]}"; do
    read -r from to <<<"$key"
    [[ "$from" < "$to" && -n "${folder_edges["$to $from"]+set}" ]] || continue
    echo "$from and $to include each other: ${folder_edges[$key]}; ${folder_edges["$to $from"]}" >&2
    violations=$((violations + 1))
done

# Units that include each other round a circle: tsort names the units of each circle it meets,
# in order; each is reported with the include that leads from one to the next.
if (( ${#unit_edges[@]} > 0 )); then
    loops="$(printf '%s\n' "${!unit_edges[@]}" | tsort 2>&1 >/dev/null || true)"
    circle=()
    # Each circle is told from its first unit in name order, so that a circle reads the same
    # whichever unit tsort met first.
    report_circle() {
        (( ${#circle[@]} > 0 )) || return 0
        local text="" i from to n=${#circle[@]} start=0
        for i in "${!circle[@]}"; do [[ "${circle[$i]}" < "${circle[$start]}" ]] && start=$i; done
        for (( i = start; i < start + n; ++i )); do
            from="${circle[$(( i % n ))]}"
            to="${circle[$(( (i + 1) % n ))]}"
            text+="${text:+; }${unit_edges["$from $to"]:-$from includes $to}"
        done
        echo "include circle: $text" >&2
        violations=$((violations + 1))
        circle=()
    }
    while IFS= read -r message; do
        if [[ "$message" == *"input contains a loop:"* ]]; then
            report_circle
        elif [[ "$message" == tsort:\ * ]]; then
            circle+=("${message#tsort: }")
        fi
    done <<<"$loops"
    report_circle
fi

if (( violations > 0 )); then
    echo "check-layers: $violations include(s) or circle(s) break the layer rules" >&2
    exit 1
fi
echo "check-layers: every include looks only down, no two folders of a circle-free layer include each other, and no files include each other round a circle where that is ruled out"
