# Installs the Debian packages the build and the tests need, when missing.
# Sourced by the other scripts.
qv_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev libgl-dev
  libjpeg62-turbo-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-ipafont-gothic qt6-translations-l10n
  tcl locales
  # Test-only oracles: libtiff, Eigen, numpy and scipy (run by /usr/bin/python3);
  # valgrind's memcheck replays the image decoders' fuzz corpora; rsync copies
  # into a project's folder while the project is tidied.
  libtiff-dev libeigen3-dev python3-numpy python3-scipy valgrind rsync
)

qv_install_deps() {
  local missing=()
  for p in "${qv_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}
