#!/usr/bin/env bash
# The command-number check on a small tree: a command number written in a source (as a literal or
# in a comment) is reported with its place; names, other numbers and numbers that only contain a
# command number's digits pass.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/framework/src/views/document" "$tree/framework/src/win/shell" "$tree/framework/src/uimodel/menus"
cat > "$tree/framework/src/views/document/CommandId.h" <<'CODE'
enum class CommandId : std::int32_t {
    kNew = 57600,
    kClose = 57602,
    kSaveAs = 40036,
};
CODE
cat > "$tree/framework/src/uimodel/menus/MenuModel.h" <<'CODE'
    static constexpr std::uint32_t kEndOfPool = 57600;
CODE
cat > "$tree/framework/src/win/shell/Passes.cpp" <<'CODE'
case CommandId::kClose: return Number(CommandId::kSaveAs);
int a = 400360, b = 1457602, c = k57602;  // 4003 and 5760 are not commands
CODE
bash "$here/check-command-numbers.sh" "$tree" >/dev/null || { echo "a tree that names its commands was refused"; exit 1; }

for line in 'constexpr int kCmdClose = 57602;' 'case 40036: SaveAs(); break;' '// Close (57602) asks first' \
            'SendMessageW(frame, WM_COMMAND, 57600, 0);' 'int ids[] = {1, 40036};'; do
    echo "$line" > "$tree/framework/src/win/shell/Own.cpp"
    if output=$(bash "$here/check-command-numbers.sh" "$tree"); then
        echo "not reported: $line"
        exit 1
    fi
    grep -q "framework/src/win/shell/Own.cpp:1:" <<< "$output" || { echo "reported without its place: $output"; exit 1; }
done
rm "$tree/framework/src/win/shell/Own.cpp"
# The pool's bound passes only as the pool's bound.
echo '    static constexpr std::uint32_t kFirstPooledCommand = 57600;' >> "$tree/framework/src/uimodel/menus/MenuModel.h"
if bash "$here/check-command-numbers.sh" "$tree" >/dev/null; then echo "a second bound equal to a command passed"; exit 1; fi
echo "ok"
