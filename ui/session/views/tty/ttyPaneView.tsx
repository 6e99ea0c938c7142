// The TTY mode of the session pane: a fresh terminal per session, so switching away and back, or to
// another session, starts an empty screen.

import type { PaneViewContext } from "../paneView";
import { TerminalView } from "./TerminalView";

export function ttyPaneView(context: PaneViewContext) {
  return (
    <TerminalView
      key={`${context.sessionKey}\n${context.session.connectedAt}`}
      portName={context.isLive ? context.sessionKey : null}
      connected={context.isConnected}
      onError={context.onError}
    />
  );
}
