#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are missing.
# Needs root for apt-get; as another user it only reports what is missing.
set -e
need=""
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# polyglot: Debian's xboard adapter, which the xboard test drives with tools/xboard/varn.ini.
# clang and its runtime (libFuzzer): the fuzz targets; clang-format: the layout check.
for pkg in g++ cmake make libgtest-dev libgaviotatb-dev gaviotatb polyglot clang libclang-rt-14-dev clang-format; do
  have "$pkg" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "installing:$need" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq $need >&2
else
  echo "missing Debian packages:$need (run as root, or install them with apt-get)" >&2
  exit 1
fi
