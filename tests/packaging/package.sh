# Builds the Debian packages from the build tree with cpack into $work/package: the
# station's and the SDR plug-in's. CPack's own work folder goes there too, out of the
# build tree. Then $station_deb and $sdr_deb are their paths.
build_packages() {
  (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
  local arch debs
  arch=$(dpkg --print-architecture)
  debs=("$work"/package/*.deb)
  station_deb=$work/package/quarne_${version}_$arch.deb
  sdr_deb=$work/package/quarne-sdr_${version}_$arch.deb
  [ ${#debs[@]} -eq 2 ] && [ -f "$station_deb" ] && [ -f "$sdr_deb" ] ||
    fail "cpack did not make quarne_${version}_$arch.deb and quarne-sdr_${version}_$arch.deb alone: ${debs[*]}"
}
