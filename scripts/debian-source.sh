# Fetches Debian source packages with an apt state of its own, for the
# scripts that build a library from its Debian source (windows-deps.sh,
# bench/xml_cost.sh). Sourced, not run.
#
# The state's deb-src entries are the machine's own apt sources with the type
# changed, so no host is written down here and the machine's apt
# configuration is never changed. Its source index is read again when it is
# older than six hours, so that a revision the archive serves today is seen
# today.
#
#   debian_source_init DIR            sets up (or refreshes) the state in DIR
#   debian_source_revisions PKG UP    the revisions of PKG at upstream version
#                                     UP that the index names, newest first
#   debian_source_fetch PKG REV DEST LOG
#                                     unpacks PKG=REV into the folder DEST
#                                     (kept when it is there); fails when the
#                                     archive cannot give it, LOG saying why

# The upstream version of a Debian version: no epoch, no Debian revision.
debian_upstream_of() { sed -e 's/^[0-9]*://' -e 's/-[^-]*$//' <<<"$1"; }

debian_source_init() {  # debian_source_init DIR
  debian_apt_dir=$1
  debian_apt_options=(
    -o "Dir::State::Lists=$debian_apt_dir/lists"
    -o "Dir::Etc::SourceList=$debian_apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$debian_apt_dir/sources.list.d"
    -o "Dir::Cache=$debian_apt_dir/cache"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
  )
  mkdir -p "$debian_apt_dir/lists/partial" "$debian_apt_dir/sources.list.d" "$debian_apt_dir/cache/archives/partial"
  if [ -f "$debian_apt_dir/updated" ] && [ -n "$(find "$debian_apt_dir/updated" -mmin -360)" ]; then
    return 0
  fi
  : >"$debian_apt_dir/sources.list"
  rm -f "$debian_apt_dir/sources.list.d/"*
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$file" >"$debian_apt_dir/sources.list.d/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -e 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file" >>"$debian_apt_dir/sources.list"
  done
  apt-get "${debian_apt_options[@]}" -qq update
  touch "$debian_apt_dir/updated"
}

debian_source_revisions() {  # debian_source_revisions PKG UPSTREAM
  apt-cache "${debian_apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -u |
    while read -r version; do
      [ "$(debian_upstream_of "$version")" = "$2" ] && echo "$version"
    done | sort -r -V
}

debian_source_fetch() {  # debian_source_fetch PKG REV DEST LOG
  local dest=$3 log=$4 fetch_dir=$3.fetch
  [ -d "$dest" ] && return 0
  rm -rf "$fetch_dir"
  mkdir -p "$fetch_dir" "$(dirname "$log")"
  if (cd "$fetch_dir" && apt-get "${debian_apt_options[@]}" -qq source "$1=$2" >"$log" 2>&1); then
    mv "$(find "$fetch_dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dest"
    rm -rf "$fetch_dir"
    return 0
  fi
  rm -rf "$fetch_dir"
  return 1
}
