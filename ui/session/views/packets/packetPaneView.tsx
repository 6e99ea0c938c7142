// The Packets view as the session pane draws it, with the pane's packet settings.

import type { PaneViewContext } from "../paneView";
import { PacketView } from "./PacketView";

export function packetPaneView(context: PaneViewContext) {
  return (
    <PacketView
      key={context.sessionKey}
      chunks={context.rawChunks}
      config={context.packetConfig}
      onConfigChange={context.onPacketConfigChange}
      autoScroll={context.autoScroll}
      isHistorical={context.historicalWithoutBytes}
      onAutoScrollChange={context.onAutoScrollChange}
    />
  );
}
