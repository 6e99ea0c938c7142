// Texts of the main window's recording dialogs that depend on their state.

export interface SaveDialogTexts {
  title: string;
  text: string;
}

/** The save dialog asked when a recording session closes, or opened from the recording bar. */
export function saveDialogTexts(closeAfter: boolean): SaveDialogTexts {
  return closeAfter
    ? {
        title: "Save this session log?",
        text: "This session was auto-logged but not saved. Give it a name to keep it, or discard it.",
      }
    : {
        title: "Save to Vault",
        text: "Give this session a name. It will be moved to your Inbox and recording will continue uninterrupted.",
      };
}

export function orphansFoundText(count: number): string {
  return (
    `Found ${count} unsaved auto-log session${count === 1 ? "" : "s"} from a previous run. ` +
    "Restore them to your Inbox, or discard them."
  );
}
