// What the session pane works out once and hands to its header and its body.
import type { RefObject } from "react";
import type { ConsoleHandle } from "../console/ConsoleView";
import type { HighlightRule } from "../console/highlightRules";
import type { SessionLine, SessionRecord } from "../store/sessionTypes";
import type { ExtractRule } from "../variables/extractRules";
import type { PacketConfig } from "../views/packets/packetConfig";
import type { SessionPaneProps } from "./SessionPane";

export interface PaneParts {
  props: SessionPaneProps;
  session: SessionRecord;
  isLive: boolean;
  isConnected: boolean;
  /** The lines that pass the filter, and the filter's error when its pattern does not compile. */
  filtered: { lines: readonly SessionLine[]; error: string | null };
  counter: string;
  highlightRules: HighlightRule[];
  setHighlightRules: (rules: HighlightRule[]) => void;
  extractRules: ExtractRule[];
  setExtractRules: (rules: ExtractRule[]) => void;
  packetConfig: PacketConfig;
  setPacketConfig: (config: PacketConfig) => void;
  /** Session key and connection time: Clear Screen marks belong to one session. */
  markKey: string;
  consoleRef: RefObject<ConsoleHandle | null>;
  narrow: boolean;
  goLive: () => void;
  clearScreen: () => void;
}
