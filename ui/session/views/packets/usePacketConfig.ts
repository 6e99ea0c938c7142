// The packet decoder settings of a pane: read from local storage once, through
// the migration of older forms, and stored whole after every change.

import { useStoredSetting } from "../../../common/storedSetting";
import { PACKET_CONFIG_SETTING, type PacketConfig } from "./packetConfig";

export function usePacketConfig(): [PacketConfig, (config: PacketConfig) => void] {
  return useStoredSetting(PACKET_CONFIG_SETTING);
}
