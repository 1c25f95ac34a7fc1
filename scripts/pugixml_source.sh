#!/usr/bin/env bash
# Unpacks the Debian source of the installed pugixml (Debian's changes applied) into a folder
# below the given one, once, and prints that folder. The source comes from the Debian archive
# through apt with a source list of its own, so the machine's apt set-up stays as it is. Fails
# when the archive cannot be reached.
set -euo pipefail
mkdir -p "$1"
into=$(cd "$1" && pwd)
version=$(dpkg-query -W -f='${Version}' libpugixml-dev)
source="$into/pugixml-$version"
if [[ -f "$source/src/pugixml.cpp" ]]; then
  echo "$source"
  exit 0
fi

# The archive the machine installs from, for the release it runs.
. /etc/os-release
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror="${mirror:-http://deb.debian.org/debian}"
apt="$into/apt"
rm -rf "$apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/download"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $VERSION_CODENAME main" >"$apt/sources.list"
options=(-qq -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=true
         -o APT::Sandbox::User="$(id -un)")
apt-get "${options[@]}" update >&2
# apt checks the files against the signed archive index; dpkg-source unpacks and patches them.
(cd "$apt/download" && apt-get "${options[@]}" source "pugixml=$version" >&2)
rm -rf "$source"
mv "$apt"/download/pugixml-*/ "$source"
rm -rf "$apt"
echo "$source"
