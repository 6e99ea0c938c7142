// What the pane hands to a registered view, and what a registry entry is.
// Types only: the view adapters take them from here, not from the registry.
import type { ReactNode } from "react";
import type { RawChunk, SessionRecord } from "../store/sessionTypes";
import type { PacketConfig } from "./packets/packetConfig";

/** What the pane hands to a registered view. */
export interface PaneViewContext {
  sessionKey: string;
  session: SessionRecord;
  rawChunks: readonly RawChunk[];
  isLive: boolean;
  isConnected: boolean;
  autoScroll: boolean;
  onAutoScrollChange: (on: boolean) => void;
  /** A reopened recording without raw chunks: the byte views show their historical empty state. */
  historicalWithoutBytes: boolean;
  /** Where the view is drawn: the whole body, or one half of the split view. */
  placement: "full" | "top" | "bottom";
  /** The pane's packet decoder settings, shared by the sessions it shows. */
  packetConfig: PacketConfig;
  onPacketConfigChange: (config: PacketConfig) => void;
  /** Shows a failed user action in the window's error bar. */
  onError: (text: string) => void;
}

export interface PaneView {
  render: (context: PaneViewContext) => ReactNode;
  /** Whether a split-view half offers this mode (all but the TTY view). */
  inHalf: boolean;
}
