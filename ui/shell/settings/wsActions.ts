// What the scripting API settings do to the server: the stored choice applied at start, and the
// section's buttons. Every outcome lands in the shell store.
import { get_ws_status, set_ws_port, stop_ws_server } from "../../bindings/commands";
import { errorText } from "../../common/errorText";
import { shellSettings } from "../preferences";
import { useShellStore } from "../shellStore";
import { bindErrorAtStart, parseApplyPort, portToApplyAtStart, stopAtStart } from "./scriptingApi";

const shell = () => useShellStore.getState();
const showFailure = (failure: unknown) => shell().patch({ wsBindError: errorText(failure) });

/**
 * Reads the server's state, then moves or stops it as the stored choice says; a failed bind that
 * happened before this window listened is shown as "ws-bind-error" would have shown it.
 */
export function applyStoredWsChoice(isGone: () => boolean): void {
  const { wsEnabled, wsPort } = shell();
  get_ws_status()
    .then((status) => {
      if (isGone()) return;
      shell().patch({ wsClientCount: status.client_count });
      const failure = bindErrorAtStart(wsEnabled, wsPort, status);
      if (failure !== null) shell().patch({ wsBindError: failure });
      const port = portToApplyAtStart(wsEnabled, wsPort, status);
      if (port !== null) set_ws_port(port).catch((failure: unknown) => !isGone() && showFailure(failure));
    })
    .catch(() => undefined);
  if (stopAtStart(wsEnabled)) stop_ws_server().catch((failure: unknown) => !isGone() && showFailure(failure));
}

export async function enableWsServer(): Promise<void> {
  shell().patch({ wsBindError: null });
  try {
    await set_ws_port(shell().wsPort);
  } catch (failure) {
    showFailure(failure);
    return;
  }
  shell().patch({ wsEnabled: true });
  shellSettings.wsEnabled.write(true);
}

export async function disableWsServer(): Promise<void> {
  try {
    await stop_ws_server();
  } catch (failure) {
    showFailure(failure);
    return;
  }
  shell().patch({ wsEnabled: false, wsBindError: null });
  shellSettings.wsEnabled.write(false);
}

/** Does nothing for a port outside the allowed range or no number at all. */
export async function applyWsPort(text: string): Promise<void> {
  const port = parseApplyPort(text);
  if (port === null) return;
  shell().patch({ wsBindError: null });
  try {
    await set_ws_port(port);
  } catch (failure) {
    showFailure(failure);
    return;
  }
  shell().patch({ wsPort: port });
  shellSettings.wsPort.write(port);
}
