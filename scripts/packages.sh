# Debian packages the build, the tests and the demo need; sourced by the other scripts.
QM_PACKAGES=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev qt6-translations-l10n
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libonig5 libonig-dev
  xvfb xauth x11-utils xdotool openbox imagemagick fonts-ipafont-gothic ripgrep
  desktop-file-utils appstream clang-format
  qt6-tools-dev qt6-l10n-tools bash-completion zsh fish)

qm_install_packages() {
  local missing=()
  for p in "${QM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
  fi
}
