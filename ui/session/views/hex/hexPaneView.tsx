// The Hex view as the session pane draws it.

import type { PaneViewContext } from "../paneView";
import { HexDumpView } from "./HexView";

export function hexPaneView(context: PaneViewContext) {
  return (
    <HexDumpView
      key={context.sessionKey}
      chunks={context.rawChunks}
      autoScroll={context.autoScroll}
      isHistorical={context.historicalWithoutBytes}
      onAutoScrollChange={context.onAutoScrollChange}
    />
  );
}
