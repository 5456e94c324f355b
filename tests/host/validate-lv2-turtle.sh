#!/usr/bin/env bash
# Validates the Turtle of an LV2 bundle with sord_validate (Debian sordi) against the LV2 schemas installed
# here (Debian lv2-dev): passes when it reports no error at all.
#   validate-lv2-turtle.sh BUNDLE [LV2 FOLDER, default /usr/lib/lv2]
set -euo pipefail

bundle="$1"
lv2_folder="${2:-/usr/lib/lv2}"
command -v sord_validate >/dev/null || { echo "sord_validate is missing: install Debian's sordi" >&2; exit 1; }

# The vocabulary bundles alone, those that declare neither a plug-in nor a preset: plug-ins installed next to
# them, an installed copy of this one included, are not what is checked here.
schemas=()
for manifest in "$lv2_folder"/*.lv2/manifest.ttl; do
    if ! grep -q -E 'lv2:Plugin|pset:Preset' "$manifest"; then
        while IFS= read -r -d '' file; do schemas+=("$file"); done \
            < <(find "$(dirname "$manifest")" -name '*.ttl' -print0)
    fi
done
[[ -f "$lv2_folder/core.lv2/lv2core.ttl" ]] || { echo "the LV2 schemas are missing: install Debian's lv2-dev" >&2; exit 1; }

shopt -s nullglob
ttl=("$bundle"/*.ttl)
((${#ttl[@]})) || { echo "no Turtle in $bundle" >&2; exit 1; }

report="$(sord_validate "${schemas[@]}" "${ttl[@]}" 2>&1)" && status=0 || status=$?
echo "$report"
[[ $status -eq 0 ]] && grep -q '^Found 0 errors' <<<"$report"
