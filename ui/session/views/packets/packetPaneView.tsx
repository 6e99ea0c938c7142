// The Packets view as the session pane draws it, with the pane's packet settings.

import { useContext } from "react";
import type { PaneViewContext } from "../paneView";
import { PacketPaneContext } from "./packetPane";
import { PacketView } from "./PacketView";

function PacketPaneView({ context }: { context: PaneViewContext }) {
  const pane = useContext(PacketPaneContext);
  if (pane === null) return null;
  return (
    <PacketView
      chunks={context.rawChunks}
      config={pane.config}
      onConfigChange={pane.onConfigChange}
      autoScroll={context.autoScroll}
      isHistorical={context.historicalWithoutBytes}
      onAutoScrollChange={context.onAutoScrollChange}
    />
  );
}

export function packetPaneView(context: PaneViewContext) {
  return <PacketPaneView key={context.sessionKey} context={context} />;
}
