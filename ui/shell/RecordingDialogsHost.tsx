// Shows the main window's recording dialogs while their state says so.
import { useMemo } from "react";
import { orphansToSettle } from "../session/store/loggingFolders";
import { useRecordingStore } from "../session/store/recordingStore";
import { useVaultStore } from "../vault/vaultStore";
import { SaveAutoLogDialog, UnsavedSessionsDialog } from "../vault/RecordingDialogs";
import { confirmSaveAutoLog, discardAutoLogAndClose, discardOrphans, restoreOrphans } from "../vault/recordingActions";

export function RecordingDialogsHost() {
  const saveDialog = useRecordingStore((s) => s.saveDialog);
  const scanned = useVaultStore((s) => s.orphans);
  const recording = useRecordingStore((s) => s.sessionFoldersByPort);
  // A scan that answered while this run's first recording began lists that folder too.
  const orphans = useMemo(() => (scanned === null ? null : orphansToSettle(scanned, recording)), [scanned, recording]);
  const setSaveDialog = useRecordingStore((s) => s.setSaveDialog);
  return (
    <>
      {saveDialog && (
        <SaveAutoLogDialog
          dialog={saveDialog}
          onSave={(value) => void confirmSaveAutoLog(value)}
          onDiscard={() => void discardAutoLogAndClose()}
          onCancel={() => setSaveDialog(null)}
        />
      )}
      {orphans && orphans.length > 0 && (
        <UnsavedSessionsDialog
          orphans={orphans}
          onRestore={() => void restoreOrphans()}
          onDiscard={() => void discardOrphans()}
        />
      )}
    </>
  );
}
