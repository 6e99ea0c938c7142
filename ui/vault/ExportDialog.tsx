// "Export Log": format and notes choices, then the downloads of a recorded session.
import { read_comments, read_log, read_notes } from "../bindings/commands";
import { downloadText } from "./downloadText";
import type { ExportChoices } from "./exportChoices";
import { exportFilesOf, highlightedNotesChoice, readExportSource } from "./sessionExport";
import type { NotesChoice } from "./sessionExport";

const RULE_24 = "═".repeat(24);
const READERS = { readLog: read_log, readComments: read_comments, readNotes: read_notes };

export async function exportSession(id: string, name: string, choices: Pick<ExportChoices, "format" | "notesChoice">) {
  const source = await readExportSource(id, choices.notesChoice !== "none", READERS);
  for (const file of exportFilesOf(source, { ...choices, name, now: new Date() })) downloadText(file.text, file.fileName);
}

function Choice(props: { label: string; on: boolean; onPick: () => void }) {
  return (
    <button type="button" className={props.on ? "vx-btn vx-export-choice vx-export-on" : "vx-btn vx-export-choice"} aria-pressed={props.on} onClick={props.onPick}>
      {props.label}
    </button>
  );
}

function NotesChoices({ choices }: { choices: ExportChoices }) {
  const shown = highlightedNotesChoice(choices.format, choices.notesChoice);
  const pick = (choice: NotesChoice, label: string) => (
    <Choice key={choice} label={label} on={shown === choice} onPick={() => choices.setNotesChoice(choice)} />
  );
  if (choices.format === "csv") {
    return (
      <>
        <div className="vx-export-row">
          {pick("none", "Don't include")}
          {pick("separate", "Export as notes.md")}
        </div>
        {shown === "separate" && (
          <p className="vx-muted">
            Notes will export as a separate <code>_notes.md</code> file alongside the CSV.
          </p>
        )}
      </>
    );
  }
  return (
    <>
      <div className="vx-export-stack">
        {pick("none", "Don't include")}
        {pick("inline", "Append to the .txt file")}
        {pick("separate", "Export as separate notes.md")}
      </div>
      {shown === "inline" && (
        <>
          <p className="vx-muted">Example — appended at end of file:</p>
          <pre className="vx-export-sample">
            {[RULE_24, "SESSION NOTES", RULE_24, "(your notes in markdown)", RULE_24].join("\n")}
          </pre>
        </>
      )}
    </>
  );
}

export function ExportDialog(props: { id: string; name: string; choices: ExportChoices; onClose: () => void }) {
  const { choices } = props;
  return (
    <div
      className="vx-modal-layer vx-modal-dim"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="vx-modal" role="dialog" aria-modal="true" aria-label="Export Log">
        <h2 className="vx-modal-title">Export Log</h2>
        <div className="vx-export-name">{props.name}</div>
        <div className="vx-section-heading">Format</div>
        <div className="vx-export-row">
          <Choice label="Plain Text (.txt)" on={choices.format === "txt"} onPick={() => choices.setFormat("txt")} />
          <Choice label="CSV (.csv)" on={choices.format === "csv"} onPick={() => choices.setFormat("csv")} />
        </div>
        <p className="vx-export-note">
          <span className="vx-export-bullet">●</span>{" "}
          {choices.format === "csv"
            ? "Comments are always included as their own column in the CSV."
            : "Comments are always included — inserted as a line directly below the commented line."}
        </p>
        <div className="vx-section-heading">Session Notes</div>
        <NotesChoices choices={choices} />
        <div className="vx-name-dialog-buttons">
          <button type="button" className="vx-btn" onClick={props.onClose}>
            Cancel
          </button>
          <button
            type="button"
            className="vx-btn vx-btn-amber"
            onClick={() => void exportSession(props.id, props.name, choices).then(props.onClose)}
          >
            Export
          </button>
        </div>
      </div>
    </div>
  );
}
