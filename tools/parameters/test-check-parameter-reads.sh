#!/usr/bin/env bash
# The parameter-read check on a small tree: a cast to a parameter value class in program code is
# reported with its place, in each cast's form; the reader, the value classes' own sources, tests,
# comments and casts to other classes pass.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core/src/projection/kit" "$tree/core/src/projection/parameters" "$tree/framework/src/map" \
         "$tree/framework/tests/map" "$tree/projections/family"

echo 'return dynamic_cast<V*>(value);' > "$tree/core/src/projection/kit/ParameterReader.h"
echo 'const auto& o = static_cast<const RealParameterValue&>(other);' > "$tree/core/src/projection/parameters/ScalarParameterValues.cpp"
echo 'auto* real = dynamic_cast<RealParameterValue*>(value.get());' > "$tree/framework/tests/map/BlendTest.cpp"
cat > "$tree/framework/src/map/Passes.cpp" <<'CODE'
const auto* real = kit::ParameterReader::RealAt(parameters, 0);
const auto* settings = dynamic_cast<const MapSettings::Class*>(object.get());
value.SetValue(static_cast<std::uint32_t>(Whole(a.GetValue(), b.GetValue())));
// dynamic_cast<const EnumerationParameterValue*> was the old way.
CODE
bash "$here/check-parameter-reads.sh" "$tree" || { echo "a tree that reads through the reader was refused"; exit 1; }

for cast in 'const auto* choice = dynamic_cast<const EnumerationParameterValue*>(p.Value(6).get());' \
            'return dynamic_cast<const ScalarParameterValue&>(b).GetValue();' \
            'auto fixed = std::dynamic_pointer_cast<EnumerationParameterValue>(value->Clone());' \
            'const auto& text = static_cast < const StringParameterValue& >(*value);' \
            'auto p = std::static_pointer_cast<const RealParameterValue>(value);' \
            'auto* raw = reinterpret_cast<WholeParameterValue*>(pointer);'; do
    for file in projections/family/Own.cpp framework/src/map/Own.h; do
        rm -f "$tree/projections/family/Own.cpp" "$tree/framework/src/map/Own.h"
        printf '#include "x.h"\n%s\n' "$cast" > "$tree/$file"
        if output=$(bash "$here/check-parameter-reads.sh" "$tree"); then
            echo "not reported in $file: $cast"
            exit 1
        fi
        grep -q "^$file:2:" <<< "$output" || { echo "reported without its place: $output"; exit 1; }
    done
done
echo "ok"
