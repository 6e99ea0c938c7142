// The packet decoder settings of a session pane, handed to its Packets views (the whole body or
// either half of a split).

import { createContext } from "react";
import type { PacketConfig } from "./packetConfig";

export interface PacketPane {
  config: PacketConfig;
  onConfigChange: (config: PacketConfig) => void;
}

export const PacketPaneContext = createContext<PacketPane | null>(null);
