#!/usr/bin/env bash
# scripts/apt-sources.sh on copies of apt's sources in temporary directories: the backports and
# deb-src entries come from the Debian source found there, a second run changes nothing, and a
# machine without a Debian source gets no entry. Hosts here are documentation addresses (192.0.2.0/24), never fetched.
# Usage: apt_sources_test.sh <path of apt-sources.sh>
set -uo pipefail
script=${1:?usage: apt_sources_test.sh <apt-sources.sh>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL [$case]: $*" >&2
    failures=$((failures + 1))
}

# A fresh apt directory for a case.
apt_dir() {
    local dir=$work/$1
    mkdir -p "$dir/sources.list.d"
    echo "$dir"
}

snapshot() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# Runs the script; checks its "changed" answer, then that a second run leaves everything alone.
run_twice() {
    local dir=$1 expect=$2 out before
    out=$(bash "$script" "$dir") || { fail "exit code $?"; return; }
    [ "$out" = "$expect" ] || fail "first run said '$out', not '$expect'"
    before=$(snapshot "$dir")
    out=$(bash "$script" "$dir") || { fail "second run: exit code $?"; return; }
    [ -z "$out" ] || fail "second run said '$out'"
    [ "$(snapshot "$dir")" = "$before" ] || fail "second run changed files"
}

expect_file() {
    local file=$1 expected=$2
    if [ ! -f "$file" ]; then
        fail "no $file"
    elif [ "$(cat "$file")" != "$expected" ]; then
        fail "$file holds:"$'\n'"$(cat "$file")"$'\n'"instead of:"$'\n'"$expected"
    fi
}

case="deb822 source without deb-src or backports"
dir=$(apt_dir deb822)
cat >"$dir/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a comment line
URIs: http://192.0.2.10/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://192.0.2.10/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cat >"$dir/sources.list.d/vendor.sources" <<'EOF'
Types: deb
URIs: http://192.0.2.20/apt
Suites: nodistro
Components: main
EOF
run_twice "$dir" changed
expect_file "$dir/sources.list.d/assetscan-backports.sources" "Types: deb
URIs: http://192.0.2.10/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
[ "$(grep -c '^Types: deb deb-src$' "$dir/sources.list.d/debian.sources")" = 2 ] || fail "deb-src not added"

case="this machine's deb822 source, when it has one"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    dir=$(apt_dir machine)
    grep -v 'bookworm-backports' /etc/apt/sources.list.d/debian.sources >"$dir/sources.list.d/debian.sources"
    uri=$(awk '/^URIs:/ { print $2; exit }' "$dir/sources.list.d/debian.sources")
    run_twice "$dir" changed
    grep -qx "URIs: $uri" "$dir/sources.list.d/assetscan-backports.sources" || fail "backports not from $uri"
fi

case="one-line sources.list"
dir=$(apt_dir one-line)
cat >"$dir/sources.list" <<'EOF'
# deb http://192.0.2.30/debian bookworm main
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://192.0.2.10/debian bookworm main contrib
deb http://192.0.2.10/debian-security bookworm-security main
EOF
run_twice "$dir" changed
expect_file "$dir/sources.list.d/assetscan-backports.list" \
    "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://192.0.2.10/debian bookworm-backports main"
expect_file "$dir/sources.list.d/assetscan-src.list" \
    "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://192.0.2.10/debian bookworm main contrib
deb-src http://192.0.2.10/debian-security bookworm-security main"

case="backports entry of an earlier setup already there"
dir=$(apt_dir earlier)
cat >"$dir/sources.list.d/debian.sources" <<'EOF'
Types: deb deb-src
URIs: http://192.0.2.10/debian
Suites: bookworm
Components: main
EOF
echo 'deb http://192.0.2.10/debian bookworm-backports main' >"$dir/sources.list.d/assetscan-backports.list"
run_twice "$dir" ""
[ ! -e "$dir/sources.list.d/assetscan-backports.sources" ] || fail "a second backports entry"

case="no Debian source"
dir=$(apt_dir none)
cp "$work/deb822/sources.list.d/vendor.sources" "$dir/sources.list.d/"
cat >"$dir/sources.list.d/disabled.sources" <<'EOF'
Enabled: no
Types: deb deb-src
URIs: http://192.0.2.10/debian
Suites: bookworm
Components: main
EOF
if bash "$script" "$dir" >/dev/null 2>"$work/none.err"; then
    fail "succeeded without a source"
fi
grep -q 'no Debian bookworm source' "$work/none.err" || fail "no reason given"
[ -z "$(find "$dir" -name 'assetscan-backports*')" ] || fail "a backports entry without a source"

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "apt sources: all checks passed"
