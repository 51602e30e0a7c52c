#!/usr/bin/env bash
# scripts/install-deps against a table of machines: root, sudo or neither;
# PipeWire installed, running or absent; for running or for the tests. The
# machine is a folder of stand-ins for id, sudo, dpkg-query, pgrep and
# apt-get on an otherwise empty PATH, so nothing is installed: each
# stand-in logs how it was called.
#   install_deps_test.sh PATH/TO/install-deps
set -uo pipefail
script=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/install-deps-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

# Every package either list names, so that "all installed" can be said.
everything="build-essential cmake ninja-build pkg-config libsdl2-dev libpulse-dev libsndfile1-dev \
libncurses-dev libpng-dev libgtest-dev libbenchmark-dev tmux espeak-ng sox pulseaudio-utils \
clang libclang-rt-14-dev strace pulseaudio"

# make_machine UID SUDO(yes|no) INSTALLED RUNNING
make_machine() {
  local bin=$scratch/bin
  rm -rf "$bin"
  mkdir -p "$bin"
  : >"$scratch/log"
  cat >"$bin/id" <<EOF
#!$BASH
echo $1
EOF
  cat >"$bin/dpkg-query" <<EOF
#!$BASH
for p in $3; do [ "\$p" = "\${@: -1}" ] && { echo "install ok installed"; exit 0; }; done
exit 1
EOF
  cat >"$bin/pgrep" <<EOF
#!$BASH
for p in $4; do [ "\$p" = "\${@: -1}" ] && exit 0; done
exit 1
EOF
  cat >"$bin/apt-get" <<EOF
#!$BASH
echo "apt-get \$* [frontend=\${DEBIAN_FRONTEND:-}]" >>"$scratch/log"
EOF
  if [ "$2" = yes ]; then
    cat >"$bin/sudo" <<EOF
#!$BASH
echo "sudo" >>"$scratch/log"
while [[ "\$1" == *=* ]]; do export "\$1"; shift; done
exec "\$@"
EOF
  fi
  chmod +x "$bin"/*
}

check() {
  local name=$1 what=$2
  shift 2
  if ! "$@"; then
    echo "FAIL: $name: $what"
    echo "  output: $(cat "$scratch/out")"
    echo "  calls: $(cat "$scratch/log")"
    failures=$((failures + 1))
  fi
}
logged() { grep -q -- "$1" "$scratch/log"; }
not_logged() { ! grep -q -- "$1" "$scratch/log"; }
said() { grep -q -- "$1" "$scratch/out"; }

# name | uid | sudo | installed | running | argument | status | installs | with pulseaudio
cases="
root-fresh            |0   |no |                    |               |      |0|yes|yes
root-pipewire-there   |0   |no |pipewire-pulse      |               |      |0|yes|no
root-pipewire-running |0   |no |                    |pipewire       |      |0|yes|no
root-jack-there       |0   |no |jackd2              |               |      |0|yes|no
root-for-running      |0   |no |                    |               |--run |0|yes|no
sudo-fresh            |1000|yes|                    |               |      |0|yes|yes
sudo-pipewire-running |1000|yes|pipewire            |pipewire-pulse |      |0|yes|no
neither-fresh         |1000|no |                    |               |      |1|no |yes
neither-for-running   |1000|no |                    |               |--run |1|no |no
root-all-there        |0   |no |everything          |               |      |0|no |no
neither-all-there     |1000|no |everything          |               |--run |0|no |no
"
while IFS='|' read -r name uid sudo inst running argument status installs pulse; do
  name=$(echo $name)
  [ -z "$name" ] && continue
  [ "$(echo $inst)" = everything ] && inst=$everything
  make_machine "$(echo $uid)" "$(echo $sudo)" "$(echo $inst)" "$(echo $running)"
  PATH=$scratch/bin "$BASH" "$script" $argument >"$scratch/out" 2>&1
  got=$?
  check "$name" "exit status $got, not $status" [ "$got" -eq "$status" ]
  if [ "$(echo $installs)" = yes ]; then
    check "$name" "apt-get update, then install" logged "^apt-get update"
    check "$name" "apt's progress shown (no -qq)" not_logged "-qq"
    check "$name" "said what it installs first" said "^Installing"
    check "$name" "non-interactive apt" logged "install -y .*frontend=noninteractive"
    if [ "$(echo $uid)" = 0 ]; then
      check "$name" "no sudo as root" not_logged "^sudo"
    else
      check "$name" "through sudo" logged "^sudo"
      check "$name" "says it uses sudo" said "with sudo"
    fi
  else
    check "$name" "nothing installed" not_logged "apt-get"
  fi
  if [ "$(echo $status)" = 1 ]; then
    check "$name" "names the one command" said "apt-get update && apt-get install"
  fi
  if [ "$(echo $pulse)" = yes ]; then
    check "$name" "pulseaudio wanted" grep -q "pulseaudio\( \|$\)" "$scratch/out"
  else
    check "$name" "no pulseaudio" not_logged "install.* pulseaudio\( \|$\)"
    check "$name" "no pulseaudio named" bash -c "! grep -q 'pulseaudio\( \|$\)' '$scratch/out'"
  fi
  if [ "$(echo $argument)" = --run ]; then
    check "$name" "no test tools for running" bash -c "! grep -q 'gtest\|espeak\|strace' '$scratch/out' '$scratch/log'"
  fi
done <<<"$cases"

total=$(grep -c '|' <<<"$cases")
if [ "$failures" -eq 0 ]; then
  echo "install-deps: $total machines as expected"
  exit 0
fi
echo "install-deps: $failures failed checks"
exit 1
