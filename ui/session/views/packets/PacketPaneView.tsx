// The Packets view with its settings kept in local storage, for a pane that
// does not hold the packet settings itself.

import { usePacketConfig } from "./usePacketConfig";
import { PacketView, type PacketViewProps } from "./PacketView";

export type PacketPaneViewProps = Omit<PacketViewProps, "config" | "onConfigChange">;

export function PacketPaneView(props: PacketPaneViewProps) {
  const [config, setConfig] = usePacketConfig();
  return <PacketView {...props} config={config} onConfigChange={setConfig} />;
}
