#!/usr/bin/env bash
# make DIR: compiles the locales the money tests read into DIR, for LOCPATH.
# remove DIR: removes them.
set -u
action=$1 dir=$2
locales=(de_DE fr_FR en_HK)
case "$action" in
  make)
    rm -rf "$dir"
    mkdir -p "$dir"
    for l in "${locales[@]}"; do localedef -i "$l" -f UTF-8 "$dir/$l.UTF-8" & done
    wait
    for l in "${locales[@]}"; do
      [ -f "$dir/$l.UTF-8/LC_MONETARY" ] || { echo "localedef did not make $l.UTF-8" >&2; exit 1; }
    done
    exit 0
    ;;
  remove)
    rm -rf "$dir"
    exit 0
    ;;
esac
exit 2
