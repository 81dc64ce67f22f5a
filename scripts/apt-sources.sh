#!/usr/bin/env bash
# Adds to apt's sources what setup.sh needs, derived from the Debian source this machine already
# uses, so that no download host is named here: deb-src entries (for apt-get source) and
# bookworm-backports (for a recent qemu-user). Idempotent: a second run changes nothing.
# Usage: apt-sources.sh [apt directory, default /etc/apt]
# Prints "changed" when it wrote anything (the caller then updates apt's lists).
set -euo pipefail
shopt -s nullglob

apt_dir=${1:-/etc/apt}
list=$apt_dir/sources.list
parts=$apt_dir/sources.list.d
changed=0

# The files apt reads.
one_line_files=()
[ -f "$list" ] && one_line_files+=("$list")
one_line_files+=("$parts"/*.list)
deb822_files=("$parts"/*.sources)

# True when a "deb" or "deb-src" entry of an active file names the suite.
has_suite() {
    local suite=$1
    if [ ${#one_line_files[@]} -gt 0 ] &&
        grep -qsE "^[[:space:]]*deb(-src)?[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+[[:space:]]+$suite([[:space:]]|$)" \
            "${one_line_files[@]}"; then
        return 0
    fi
    [ ${#deb822_files[@]} -gt 0 ] && grep -qsE "^Suites:(.*[[:space:]])?$suite([[:space:]]|$)" "${deb822_files[@]}"
}

has_deb_src() {
    { [ ${#one_line_files[@]} -gt 0 ] && grep -qsE '^[[:space:]]*deb-src[[:space:]]' "${one_line_files[@]}"; } ||
        { [ ${#deb822_files[@]} -gt 0 ] && grep -qsE '^Types:.*deb-src' "${deb822_files[@]}"; }
}

# The first deb822 stanza of type deb for bookworm (or stable): "URI<TAB>Signed-By".
deb822_source() {
    [ ${#deb822_files[@]} -gt 0 ] || return 0
    # Signed-By is kept when it names a keyring file (not when it holds the key itself).
    awk '
        function flush() {
            if (!found && enabled != "no" && types ~ /(^| )deb( |$)/ && suites ~ /(^| )(bookworm|stable)( |$)/ &&
                uri != "") {
                print uri "\t" signed
                found = 1
            }
            types = suites = uri = signed = enabled = ""
        }
        FNR == 1 { flush() }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
        /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
        /^URIs:/ { uri = $2 }
        /^Enabled:/ { enabled = $2 }
        /^Signed-By:[[:space:]]*\// { signed = $2 }
        END { flush() }
    ' "${deb822_files[@]}"
}

# The first one-line "deb" entry for bookworm (or stable): "[options] URI", options kept.
one_line_source() {
    [ ${#one_line_files[@]} -gt 0 ] || return 0
    sed -nE 's/^[[:space:]]*deb[[:space:]]+((\[[^]]*\][[:space:]]+)?[^[:space:]]+)[[:space:]]+(bookworm|stable)([[:space:]].*)?$/\1/p' \
        "${one_line_files[@]}" | head -n 1
}

if ! has_deb_src; then
    if [ -f "$parts/debian.sources" ]; then
        sed -i -E 's/^Types: deb$/Types: deb deb-src/' "$parts/debian.sources"
    fi
    if ! has_deb_src && grep -qsE '^deb ' "$list"; then
        grep -E '^deb ' "$list" | sed 's/^deb /deb-src /' >"$parts/assetscan-src.list"
    fi
    changed=1
fi

if ! has_suite bookworm-backports; then
    source=$(deb822_source | head -n 1)
    if [ -n "$source" ]; then
        {
            echo "Types: deb"
            echo "URIs: ${source%%$'\t'*}"
            echo "Suites: bookworm-backports"
            echo "Components: main"
            signed=${source#*$'\t'}
            [ -z "$signed" ] || echo "Signed-By: $signed"
        } >"$parts/assetscan-backports.sources"
    else
        source=$(one_line_source)
        if [ -z "$source" ]; then
            echo "apt-sources: no Debian bookworm source in $apt_dir to derive bookworm-backports from" >&2
            exit 1
        fi
        echo "deb $source bookworm-backports main" >"$parts/assetscan-backports.list"
    fi
    changed=1
fi

if [ $changed -eq 1 ]; then
    echo changed
fi
