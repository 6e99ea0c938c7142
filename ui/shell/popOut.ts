// Moves a session into a detached window: hand-over record first, then the window request.
import { firstOtherSession } from "../session/connectionControls";
import { recordOf, useSessionStore } from "../session/sessionStore";
import { display_port_name, PRODUCT_NAME } from "./constants";
import { errorText } from "./errorText";
import { createWebviewWindow, type WindowRequest } from "./facilities";
import { buildPaneSnapshot, pane_snapshot_key, paneAddress } from "./paneSnapshot";
import { useShellStore } from "./shellStore";
import { readText, removeKey, writeText } from "./storage";

/** In the loopback bridge the page runs in an ordinary browser, which opens the window itself. */
function inBrowserBridge(): boolean {
  return window.location.protocol === "http:" || window.location.protocol === "https:";
}

export function paneWindowRequest(sessionKey: string, href: string, now: number): WindowRequest {
  return {
    label: `pane-${now}`,
    url: paneAddress(href, sessionKey),
    title: `${display_port_name(sessionKey)} — ${PRODUCT_NAME}`,
    width: 800,
    height: 620,
    minWidth: 480,
    minHeight: 320,
  };
}

export function pop_out_session(sessionKey: string): void {
  const shell = useShellStore.getState();
  const record = recordOf(useSessionStore.getState().sessions, sessionKey);
  if (!record) return;
  const snapshot = buildPaneSnapshot(
    sessionKey,
    record,
    shell.theme,
    shell.sessionFoldersByPort[sessionKey],
    shell.lastLoggingFolderByPort[sessionKey],
  );
  const storageKey = pane_snapshot_key(sessionKey);
  const text = JSON.stringify(snapshot);
  if (!writeText(storageKey, text)) return;

  const request = paneWindowRequest(sessionKey, window.location.href, Date.now());
  // The browser only opens windows during the click, so the bridge's window is opened right here.
  const browserWindow = inBrowserBridge()
    ? window.open(request.url, request.label, `popup,width=${request.width},height=${request.height}`)
    : null;
  const fail = (reason: string) => {
    // A record that no window will read would wait in storage for ever: take it back.
    if (readText(storageKey) === text) removeKey(storageKey);
    useShellStore.getState().setError(`Failed to open window: ${reason}`);
  };
  if (inBrowserBridge() && browserWindow === null) {
    fail("the browser refused to open a new window");
  } else {
    createWebviewWindow(request).catch((failure: unknown) => {
      browserWindow?.close();
      fail(errorText(failure));
    });
  }

  if (useShellStore.getState().activeSessionKey === sessionKey) {
    useShellStore.getState().setActiveSession(firstOtherSession(sessionKey));
  }
}
