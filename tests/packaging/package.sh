# Builds the Debian package from the build tree with cpack into $work/package and
# prints its path. CPack's own work folder goes there too, out of the build tree.
build_package() {
  (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
  local debs=("$work"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
  echo "${debs[0]}"
}
