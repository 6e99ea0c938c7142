// The Packets view's part of a session pane: the pane's packet settings, read once when the pane is
// created and stored after every change, whichever mode the pane shows.

import { useMemo } from "react";
import type { PaneHostProps } from "../paneView";
import { PacketPaneContext } from "./packetPane";
import { usePacketConfig } from "./usePacketConfig";

export function PacketPaneHost({ children }: PaneHostProps) {
  const [config, onConfigChange] = usePacketConfig();
  const pane = useMemo(() => ({ config, onConfigChange }), [config, onConfigChange]);
  return <PacketPaneContext value={pane}>{children}</PacketPaneContext>;
}
