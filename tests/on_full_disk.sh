#!/bin/sh
# Runs a test program with a small file system of its own mounted at DIR (in
# the program's environment as MESAVIA_FULL_DISK_DIR, Windows form), so that a
# batch written there meets a real full disk. Exits 77 (skipped) where this
# machine does not let us mount one.
#   on_full_disk.sh DIR SIZE COMMAND...
set -u
dir=$1
size=$2
shift 2
mkdir -p "$dir"
if ! mount -t tmpfs -o "size=$size" tmpfs "$dir" 2>/dev/null; then
    echo "no tmpfs could be mounted at $dir: skipped"
    exit 77
fi
trap 'umount "$dir"' EXIT
MESAVIA_FULL_DISK_DIR="Z:$(printf '%s\\' "$dir" | tr / '\\')"
export MESAVIA_FULL_DISK_DIR
"$@"
