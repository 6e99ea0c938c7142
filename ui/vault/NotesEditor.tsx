// The notes of a session folder in a markdown editor that saves 500 ms after the last key and once
// more when it closes. Notes may come from someone else's vault, so nothing in them is ever turned
// into live markup: the editor has no preview mode and no highlight layer, and a preview, should one
// ever be asked for, shows the text as text.
import MDEditor, { commands } from "@uiw/react-md-editor";
import { useEffect, useState } from "react";
import { edit_notes, read_notes, write_notes } from "../bindings/commands";
import { on_notes_changed } from "../bindings/events";
import { showError } from "../common/windowError";
import { NotesAutosave } from "./notesAutosave";
import type { NotesIo, NotesView } from "./notesAutosave";

const NOTES_IO: NotesIo = {
  read: read_notes,
  save: (folder, text, readText) => (readText === null ? write_notes(folder, text) : edit_notes(folder, readText, text)),
  listenSaved: (listener) => {
    const listening = on_notes_changed((payload) => listener(payload.relFolderPath));
    return () => void listening.then((stop) => stop());
  },
  lost: (folder, failure) => showError(`Notes of ${folder} not saved: ${failure}`),
};
const EXTRA_COMMANDS = [commands.fullscreen];
const textOnlyPreview = (source: string) => <pre className="vx-notes-plain">{source}</pre>;

/** The notes another window saved while this one's text was unsaved, and the choice between the two. */
function OtherNotes({ theirs, autosave }: { theirs: string; autosave: NotesAutosave }) {
  return (
    <div className="vx-notes-theirs" role="alert" data-testid="notes-saved-elsewhere">
      <div className="vx-notes-theirs-head">
        <span>Saved elsewhere meanwhile (your text above is not saved):</span>
        <button type="button" className="vx-btn" onClick={() => autosave.takeTheirs()}>
          Take theirs
        </button>
        <button type="button" className="vx-btn vx-btn-amber" onClick={() => autosave.keepMine()}>
          Keep mine
        </button>
      </div>
      <pre className="vx-notes-plain vx-notes-theirs-text">{theirs}</pre>
    </div>
  );
}

export function NotesEditor({ sessionFolderPath }: { sessionFolderPath: string }) {
  const [view, setView] = useState<NotesView>({ text: "", saving: false, error: null, theirs: null });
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
      {view.theirs !== null && <OtherNotes theirs={view.theirs} autosave={autosave} />}
    </div>
  );
}
