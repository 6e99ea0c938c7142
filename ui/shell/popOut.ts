// Moves a session into a detached window: hand-over record first, then the window request.
import { firstOtherSession } from "../session/sessionActions";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { display_port_name, PRODUCT_NAME } from "./constants";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import { createWebviewWindow, type WindowRequest } from "./facilities";
import { buildPaneSnapshot, pane_snapshot_key, paneAddress } from "./paneSnapshot";
import { useShellStore } from "./shellStore";
import { readText, removeKey, writeText } from "../common/storage";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { useRecordingStore } from "../session/store/recordingStore";

/** In the loopback bridge the page runs in an ordinary browser, which opens the window itself. */
function inBrowserBridge(): boolean {
  return window.location.protocol === "http:" || window.location.protocol === "https:";
}

/**
 * The window request; `pageAddress` is the page's own address relative to its origin (path and query),
 * which the shell accepts as one of the application's pages.
 */
export function paneWindowRequest(sessionKey: string, pageAddress: string, now: number): WindowRequest {
  return {
    label: `pane-${now}`,
    url: paneAddress(pageAddress, sessionKey),
    title: `${display_port_name(sessionKey)} — ${PRODUCT_NAME}`,
    width: 800,
    height: 620,
    minWidth: 480,
    minHeight: 320,
  };
}

export function pop_out_session(sessionKey: string): void {
  const shell = useShellStore.getState();
  const recording = useRecordingStore.getState();
  const record = recordOf(useSessionStore.getState().sessions, sessionKey);
  if (!record) return;
  const snapshot = buildPaneSnapshot(
    sessionKey,
    record,
    shell.theme,
    recording.sessionFoldersByPort[sessionKey],
    recording.lastLoggingFolderByPort[sessionKey],
  );
  const storageKey = pane_snapshot_key(sessionKey);
  const text = JSON.stringify(snapshot);
  if (!writeText(storageKey, text)) return;

  const { pathname, search } = window.location;
  const request = paneWindowRequest(sessionKey, pathname + search, Date.now());
  const fail = (reason: string) => {
    // A record that no window will read would wait in storage for ever: take it back.
    if (readText(storageKey) === text) removeKey(storageKey);
    showError(`Failed to open window: ${reason}`);
  };
  createWebviewWindow(request)
    .then(() => {
      if (!inBrowserBridge()) return;
      // In the bridge the browser opens the window itself, still within the click's user activation;
      // it carries the label as its window name and, in its address, the page's token.
      const opened = window.open(
        paneAddress(window.location.href, sessionKey),
        request.label,
        `popup,width=${request.width},height=${request.height}`,
      );
      if (opened === null) fail("the browser refused to open a new window");
    })
    .catch((failure: unknown) => fail(errorText(failure)));

  if (useActiveSessionStore.getState().activeSessionKey === sessionKey) {
    useActiveSessionStore.getState().setActiveSession(firstOtherSession(sessionKey));
  }
}
