#!/usr/bin/env bash
# The commit the build reads from .git's own files where git is not installed: a branch
# in a loose ref file or only in packed-refs, a detached HEAD, a worktree's .git file,
# and nothing at all without a .git of the source's own, even inside another clone.
# Where git is installed, its own repositories read the same as git names them.
# Usage: build_commit_test.sh PATH_TO_QUARNE BUILD_DIR SOURCE_DIR VERSION
. "$(dirname "$0")/common.sh"

# The commit read for the checkout in $1, or "none".
cat >"$work/read.cmake" <<'EOF'
include(${READER})
quarne_commit_from_git_files(${CHECKOUT} commit files)
foreach(file IN LISTS files)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "watches ${file}, which is not there")
  endif()
endforeach()
if(commit)
  message(STATUS "commit=${commit}")
else()
  message(STATUS "commit=none")
endif()
EOF
read_commit() {
  cmake -DREADER="$source_dir/cmake/commit_from_git_files.cmake" -DCHECKOUT="$1" -P "$work/read.cmake"
}
commit_of() { read_commit "$1" 2>&1 | sed -n 's/^-- commit=//p'; }

a=1111111aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
b=2222222bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
c=3333333ccccccccccccccccccccccccccccccccc

# A repository whose main is packed, whose topic is loose, and whose main also has a
# stale loose copy in another branch's name: the loose file of a ref wins over packed-refs.
repo=$work/clone
mkdir -p "$repo/.git/refs/heads/feature" "$repo/.git/worktrees/side"
printf '# pack-refs with: peeled fully-peeled sorted \n%s refs/heads/main\n%s refs/tags/v1\n^%s\n%s refs/heads/stale\n' \
  "$a" "$b" "$c" "$c" >"$repo/.git/packed-refs"
echo "$b" >"$repo/.git/refs/heads/feature/topic"
echo "$a" >"$repo/.git/refs/heads/stale"
# A worktree elsewhere: its .git file names its folder in the repository, which keeps
# its own HEAD and points back at the common folder.
side=$work/side
mkdir "$side"
echo "gitdir: ../clone/.git/worktrees/side" >"$side/.git"
echo "../.." >"$repo/.git/worktrees/side/commondir"
# A tarball unpacked inside the clone: no .git of its own.
mkdir -p "$repo/unpacked/quarne-5.1"
# A .git file that names no folder.
mkdir "$work/broken"
echo "not a gitdir line" >"$work/broken/.git"

cases=(
  # checkout          HEAD of the checkout                 expected
  "$repo|ref: refs/heads/main|1111111"
  "$repo|ref: refs/heads/feature/topic|2222222"
  "$repo|ref: refs/heads/stale|1111111"
  "$repo|$c|3333333"
  "$repo|ref: refs/heads/unborn|none"
  "$side|ref: refs/heads/feature/topic|2222222"
  "$side|$b|2222222"
  "$repo/unpacked/quarne-5.1||none"
  "$work/broken||none"
  "$work/nowhere||none"
)
for case in "${cases[@]}"; do
  IFS='|' read -r checkout head expected <<<"$case"
  if [ -n "$head" ]; then
    if [ "$checkout" = "$side" ]; then
      echo "$head" >"$repo/.git/worktrees/side/HEAD"
    else
      echo "$head" >"$repo/.git/HEAD"
    fi
  fi
  got=$(commit_of "$checkout")
  [ "$got" = "$expected" ] || fail "${checkout#"$work"/} at \"$head\" reads as \"$got\", not $expected: $(read_commit "$checkout" 2>&1)"
done

# Repositories as git itself makes them, where it is installed.
if command -v git >/dev/null; then
  real=$work/real
  git init -q -b main "$real"
  g() { git -C "$real" -c user.name=t -c user.email=t@t.invalid "$@"; }
  g commit -q --allow-empty -m one
  g pack-refs --all
  [ "$(commit_of "$real")" = "$(g rev-parse --short=7 HEAD)" ] || fail "a packed branch of git's reads as $(commit_of "$real")"
  g commit -q --allow-empty -m two
  [ "$(commit_of "$real")" = "$(g rev-parse --short=7 HEAD)" ] || fail "a loose branch of git's reads as $(commit_of "$real")"
  g worktree add -q -b other "$work/real-side"
  g -C "$work/real-side" commit -q --allow-empty -m three
  [ "$(commit_of "$work/real-side")" = "$(git -C "$work/real-side" rev-parse --short=7 HEAD)" ] ||
    fail "git's worktree reads as $(commit_of "$work/real-side")"
  g checkout -q --detach HEAD~1
  [ "$(commit_of "$real")" = "$(g rev-parse --short=7 HEAD)" ] || fail "git's detached HEAD reads as $(commit_of "$real")"
fi

echo "build_commit_test: passed"
