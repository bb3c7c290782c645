#!/bin/sh
# Fails (exit 1, listing each hit) when product code under <root> runs a modal loop: the editor
# must never wait inside a dialog, menu or chooser (a host's thread would wait with it).
# Tests, the UI test harness, benchmarks, fuzz targets and build trees are not product code.
root=${1:?usage: check-no-modal-loops.sh <source root>}
pattern='runModalLoop|runDispatchLoop|runEventLoopForCurrentComponent|showModalDialog'
pattern="$pattern|AlertWindow::show(MessageBox|OkCancelBox|YesNoCancelBox)[[:space:]]*\\("
pattern="$pattern|NativeMessageBox::show(MessageBox|OkCancelBox|YesNoCancelBox)[[:space:]]*\\("
pattern="$pattern|PopupMenu::show(At)?[[:space:]]*\\(|(\\.|->)show(At)?[[:space:]]*\\("
pattern="$pattern|browseFor(FileToOpen|FileToSave|Directory|MultipleFilesToOpen|MultipleFilesOrDirectories)"
hits=$(cd "$root" && grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' \
    --exclude-dir=tests --exclude-dir=testing --exclude-dir=bench --exclude-dir=fuzz \
    --exclude-dir='build*' --exclude-dir='.git' "$pattern" . 2>/dev/null)
if [ -n "$hits" ]; then
    echo "modal loops in product code (use the Async forms: showMenuAsync, showAsync, launchAsync):"
    echo "$hits"
    exit 1
fi
exit 0
