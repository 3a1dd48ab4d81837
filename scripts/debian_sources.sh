#!/usr/bin/env bash
# Debian's source packages for the builds that compile libraries themselves (sourced by
# scripts/web.sh and scripts/android.sh): a deb-src entry of our own beside the machine's Debian
# entries, added only when apt does not know a source yet. Set debian_sources_tag for messages.
debian_sources_tag=${debian_sources_tag:-deps}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    return 1
  fi
}

# The deb-src twin of every Debian entry in the machine's apt sources (deb822 stanzas and
# one-line entries alike), as deb822 stanzas on stdout.
deb_src_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { types = ""; uris = ""; out = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          if ($i ~ /^Types:/) { types = $i; continue }
          if ($i ~ /^URIs:/) uris = $i
          out = out $i "\n" }
        if (types ~ /[ \t]deb([ \t]|$)/ && uris ~ /debian/) printf "Types: deb-src\n%s\n", out }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
        key = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
            if ($i ~ /\]$/) { i++; break } } }
        if ($i !~ /debian/ || i + 1 > NF) next
        printf "Types: deb-src\nURIs: %s\nSuites: %s\n", $i, $(i + 1)
        comps = ""; for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
        if (comps != "") printf "Components:%s\n", comps
        if (key != "") printf "Signed-By: %s\n", key
        printf "\n" }' "$f"
  done
}

# ensure_deb_src PACKAGE: true once apt knows PACKAGE's source, adding our deb-src entry (and
# updating apt's lists) when it does not yet.
src_list=/etc/apt/sources.list.d/plugboard-src.sources
deb_src_tried=
ensure_deb_src() {
  [ -n "$(apt-cache showsrc --only-source "$1" 2>/dev/null)" ] && return 0
  [ -z "$deb_src_tried" ] || return 1
  deb_src_tried=1
  local entries
  entries=$(deb_src_entries)
  if [ -z "$entries" ]; then
    echo "$debian_sources_tag: no Debian entry in this machine's apt sources to take a deb-src entry from"
    return 1
  fi
  echo "$debian_sources_tag: adding Debian's source packages to apt ($src_list) and updating apt's lists"
  printf '# Debian source packages for the web and Android builds (scripts/web.sh, scripts/android.sh).\n%s\n' "$entries" |
    as_root tee "$src_list" >/dev/null || return 1
  as_root apt-get update -qq || return 1
  [ -n "$(apt-cache showsrc --only-source "$1" 2>/dev/null)" ]
}
