# DORV777's external editor (Alt-E). A .BAT file runs through /bin/sh, in the user-data
# directory: this one starts the user's own editor, $VISUAL, else $EDITOR, else nano or
# vi, whichever is installed.
for editor in "$VISUAL" "$EDITOR" nano vi; do
  [ -n "$editor" ] || continue
  command -v "${editor%% *}" >/dev/null 2>&1 || continue
  exec $editor
done
echo "EDITOR.BAT: no editor found; set VISUAL or EDITOR" >&2
exit 1
