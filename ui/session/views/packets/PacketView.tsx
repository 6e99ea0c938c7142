// The Packets view: the byte stream cut into frames and typed by the pane's
// packet settings, listed as cards, with the settings editor under its status line.

import { useCallback, useEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import type { RawChunk } from "../../store/sessionTypes";
import { ByteViewEmpty, HISTORICAL_DETAIL } from "../ByteViewEmpty";
import { useChunkRows } from "../useChunkRows";
import { useFollowBottom } from "../useFollowBottom";
import { useSettledValue } from "../useSettledValue";
import { PacketCard } from "./PacketCard";
import type { PacketConfig } from "./packetConfig";
import { PacketConfigEditor } from "./PacketConfigEditor";
import { packetStatusText, splitPackets } from "./packetFields";
import "../byteViews.css";
import "./packets.css";

export interface PacketViewProps {
  /** The session's raw chunks; may be the store's own array, appended in place. */
  chunks: readonly RawChunk[];
  /** The pane's packet settings. */
  config: PacketConfig;
  /** Receives every edited whole configuration; the pane stores it. */
  onConfigChange: (config: PacketConfig) => void;
  autoScroll: boolean;
  /** A reopened recording without raw chunks. */
  isHistorical: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
}

/** Typing in the editor reaches the decoder only once it paused this long. */
export const CONFIG_SETTLE_MS = 300;
const OVERSCAN_CARDS = 5;

export function PacketView(props: PacketViewProps) {
  const { chunks, autoScroll, isHistorical, onAutoScrollChange } = props;
  const [editing, setEditing] = useState(false);
  const applied = useSettledValue(props.config, CONFIG_SETTLE_MS);
  const packets = useChunkRows(chunks, applied, autoScroll, splitPackets);

  const scrollRef = useRef<HTMLDivElement>(null);
  const estimateSize = useCallback((i: number) => packets[i]?.estimatedHeight ?? 60, [packets]);
  const virtualizer = useVirtualizer({
    count: packets.length,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    overscan: OVERSCAN_CARDS,
  });

  const savedTop = useRef(0);
  const { onScroll, markOwnScroll } = useFollowBottom({
    itemCount: packets.length,
    autoScroll,
    onAutoScrollChange,
    scrollToLast: () => virtualizer.scrollToIndex(packets.length - 1, { align: "end" }),
    followOn: [chunks.length, chunks.at(-1)],
    onUserScroll: (el) => {
      savedTop.current = el.scrollTop;
    },
  });

  // Re-decoding lays the cards out anew; a reader away from the bottom keeps their place.
  const firstApplied = useRef(applied);
  useEffect(() => {
    if (autoScroll || firstApplied.current === applied) return;
    const frame = requestAnimationFrame(() => {
      const el = scrollRef.current;
      if (!el) return;
      markOwnScroll();
      el.scrollTop = savedTop.current;
    });
    return () => cancelAnimationFrame(frame);
    // Only a change of the applied settings restores the place.
  }, [applied]);

  if (isHistorical) {
    return (
      <div className="vx-bytes">
        <ByteViewEmpty title="Packet Decoder is only available on live sessions." detail={HISTORICAL_DETAIL} />
      </div>
    );
  }
  return (
    <div className="vx-bytes vx-packets" data-testid="packet-view">
      <div className="vx-packet-status">
        <span data-testid="packet-status">{packetStatusText(packets, chunks.length, applied)}</span>
        <button type="button" className={`vx-packet-configure${editing ? " vx-packet-on" : ""}`} aria-pressed={editing} onClick={() => setEditing((e) => !e)}>
          ⚙ Configure
        </button>
      </div>
      {editing && <PacketConfigEditor config={props.config} onChange={props.onConfigChange} />}
      {packets.length === 0 ? (
        <ByteViewEmpty title={chunks.length === 0 ? "Waiting for data…" : "No frames matched — try adjusting the frame mode or delimiter settings."} />
      ) : null}
      <div className="vx-bytes-scroll" ref={scrollRef} onScroll={onScroll} hidden={packets.length === 0}>
        <div className="vx-bytes-rows" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const packet = packets[item.index];
            if (!packet) return null;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="vx-bytes-slot"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <PacketCard packet={packet} />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
