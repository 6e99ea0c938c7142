// The vault browser with what the main window hands it: recordings, the active port and the actions.
import { useShallow } from "zustand/react/shallow";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { useProgramReachable } from "../../session/store/programLink";
import { useRecordingStore } from "../../session/store/recordingStore";
import type { FolderMap } from "../../session/store/loggingFolders";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { VaultBrowser } from "../../vault/VaultBrowser";
import { startRecording } from "../../session/sessionActions";
import { openVaultSession } from "../followSessions";
import { closeSessionsUnder, replaceLoggingFolder } from "../../vault/recordingActions";
import { useShellStore } from "../shellStore";
import { shellSettings } from "../preferences";
import { showError } from "../../common/windowError";

const toggleAutoLog = () => {
  const autoLogEnabled = !useShellStore.getState().autoLogEnabled;
  useShellStore.getState().patch({ autoLogEnabled });
  shellSettings.autoLogEnabled.write(autoLogEnabled);
};
const NO_FOLDERS: FolderMap = {};
const startLogging = (port: string, folder: string) => void startRecording(port, folder);
const activate = (node: { id: string; name: string }) => void openVaultSession(node);

export function VaultPanel() {
  const recordingFolders = useRecordingStore((s) => s.sessionFoldersByPort);
  // A program that does not answer records nothing: no folder is marked as recording.
  const folders = useProgramReachable() ? recordingFolders : NO_FOLDERS;
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const autoLogEnabled = useShellStore((s) => s.autoLogEnabled);
  const live = useSessionStore(
    useShallow((s) => {
      const record = key === null ? undefined : recordOf(s.sessions, key);
      return record && record.status !== "historical" ? { port: key, baud: record.baudRate } : null;
    }),
  );
  return (
    <VaultBrowser
      sessionFoldersByPort={folders}
      activePortName={live?.port ?? null}
      activePortBaud={live?.baud ?? 0}
      onSessionActivate={activate}
      onStartLogging={startLogging}
      onError={showError}
      onDeleted={closeSessionsUnder}
      onAutoLogSaved={replaceLoggingFolder}
      autoLogEnabled={autoLogEnabled}
      onAutoLogToggle={toggleAutoLog}
    />
  );
}
