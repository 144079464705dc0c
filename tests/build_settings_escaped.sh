#!/usr/bin/env bash
# Configures a separate build whose texts for the about panel hold a quote, a backslash, a
# semicolon and a line's worth of marks, builds only the test of those texts and runs it.
#   build_settings_escaped.sh SOURCE_DIR WORK_DIR [BUILD_TYPE]
set -euo pipefail
source_dir=$1
work_dir=$2
build_type=${3:-Debug}
rm -rf "$work_dir"
cmake -G Ninja -S "$source_dir" -B "$work_dir" -DCMAKE_BUILD_TYPE="$build_type" \
    '-DVORNEL_RIGHTS_LINE=(C) "Q" Authors \ 2026; all rights' \
    '-DVORNEL_CONTACT_ADDRESS="quoted"@example.com' \
    '-DVORNEL_DOWNLOAD_HOST=www.example.com\path' >/dev/null
cmake --build "$work_dir" --target tst_app_info -j8 >/dev/null
"$work_dir/tests/tst_app_info"
