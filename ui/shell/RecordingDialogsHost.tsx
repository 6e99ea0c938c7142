// Shows the main window's recording dialogs while their state in the vault store says so.
import { useVaultStore } from "../vault/vaultStore";
import { SaveAutoLogDialog, UnsavedSessionsDialog } from "../vault/RecordingDialogs";
import { confirmSaveAutoLog, discardAutoLogAndClose, discardOrphans, restoreOrphans } from "./recordingActions";

export function RecordingDialogsHost() {
  const saveDialog = useVaultStore((s) => s.saveDialog);
  const orphans = useVaultStore((s) => s.orphans);
  const setSaveDialog = useVaultStore((s) => s.setSaveDialog);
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
