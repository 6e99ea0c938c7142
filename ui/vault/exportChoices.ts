// The export dialog's format and notes choice, kept by the vault browser while it is shown.
import { useState } from "react";
import type { ExportFormat, NotesChoice } from "./sessionExport";

export interface ExportChoices {
  format: ExportFormat;
  notesChoice: NotesChoice;
  setFormat: (format: ExportFormat) => void;
  setNotesChoice: (choice: NotesChoice) => void;
}

export function useExportChoices(): ExportChoices {
  const [format, setFormat] = useState<ExportFormat>("txt");
  const [notesChoice, setNotesChoice] = useState<NotesChoice>("none");
  return { format, notesChoice, setFormat, setNotesChoice };
}
