// The notes of a session folder in a markdown editor that saves 500 ms after the last key and once
// more when it closes. Notes may come from someone else's vault, so nothing in them is ever turned
// into live markup: the editor has no preview mode and no highlight layer, and a preview, should one
// ever be asked for, shows the text as text.
import MDEditor, { commands } from "@uiw/react-md-editor";
import { useEffect, useState } from "react";
import { read_notes, write_notes } from "../bindings/commands";
import { NotesAutosave } from "./notesAutosave";
import type { NotesView } from "./notesAutosave";

const NOTES_IO = { read: read_notes, write: write_notes };
const EXTRA_COMMANDS = [commands.fullscreen];
const textOnlyPreview = (source: string) => <pre className="vx-notes-plain">{source}</pre>;

export function NotesEditor({ sessionFolderPath }: { sessionFolderPath: string }) {
  const [view, setView] = useState<NotesView>({ text: "", saving: false, error: null });
  const [autosave] = useState(() => new NotesAutosave(NOTES_IO, setView));
  useEffect(() => () => autosave.close(), [autosave]);
  useEffect(() => autosave.show(sessionFolderPath), [autosave, sessionFolderPath]);
  return (
    // No colour mode of its own: the editor takes the document's, which follows the theme.
    <div className="vx-notes notes-editor" data-testid="notes-editor">
      <div className="vx-notes-status">
        <span className="vx-section-heading">Notes</span>
        {view.error !== null ? (
          <span className="vx-danger">{view.error}</span>
        ) : (
          <span className="vx-muted">{view.saving ? "saving…" : "auto-saved"}</span>
        )}
      </div>
      <MDEditor
        value={view.text}
        onChange={(text) => autosave.edit(text)}
        preview="edit"
        height="100%"
        visibleDragbar={false}
        highlightEnable={false}
        extraCommands={EXTRA_COMMANDS}
        components={{ preview: textOnlyPreview }}
        previewOptions={{ skipHtml: true }}
      />
    </div>
  );
}
