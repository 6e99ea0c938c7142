// The main window's recording dialogs: naming an automatic recording, and the recordings an earlier
// run left unsaved.
import { NameDialog } from "./NameDialog";
import { orphansFoundText, saveDialogTexts } from "./recordingDialogs";
import { lastPathPart } from "../common/paths";
import type { SaveAutoLogState } from "../session/store/recordingStore";

export function SaveAutoLogDialog(props: {
  dialog: SaveAutoLogState;
  onSave: (value: string) => void;
  onDiscard: () => void;
  onCancel: () => void;
}) {
  const { title, text } = saveDialogTexts(props.dialog.closeAfter);
  const cancel = { label: "Cancel", run: props.onCancel };
  const save = { label: "Save to Vault", tone: "primary" as const, run: props.onSave };
  const discard = { label: "Discard log", tone: "danger" as const, run: props.onDiscard };
  return (
    <NameDialog
      key={`${props.dialog.portName}\n${props.dialog.autoLogPath}\n${props.dialog.closeAfter}`}
      title={title}
      text={text}
      placeholder="e.g. motor-test, boot-log…"
      initial={props.dialog.value}
      onEnter={props.onSave}
      onEscape={props.onCancel}
      buttons={props.dialog.closeAfter ? [discard, cancel, save] : [cancel, save]}
    />
  );
}

export function UnsavedSessionsDialog(props: { orphans: string[]; onRestore: () => void; onDiscard: () => void }) {
  return (
    <div className="vx-modal-layer vx-modal-dim">
      <div className="vx-modal" role="dialog" aria-modal="true" aria-label="Unsaved sessions found">
        <h2 className="vx-modal-title">Unsaved sessions found</h2>
        <p className="vx-name-dialog-text">{orphansFoundText(props.orphans.length)}</p>
        <div className="vx-orphan-list">
          {props.orphans.map((path) => (
            <div key={path} title={path}>
              {lastPathPart(path)}
            </div>
          ))}
        </div>
        <div className="vx-name-dialog-buttons">
          <button type="button" className="vx-btn vx-btn-danger-text" onClick={props.onDiscard}>
            Discard all
          </button>
          <button type="button" className="vx-btn vx-btn-amber" onClick={props.onRestore}>
            Restore to Inbox
          </button>
        </div>
      </div>
    </div>
  );
}
