// The Hex view: every raw chunk as a card with a 16-bytes-a-row dump, in a
// virtualised list that formats each chunk once while the buffer grows.

import { useCallback, useRef } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import type { RawChunk } from "../../store/sessionTypes";
import { ByteViewEmpty, HISTORICAL_DETAIL } from "../ByteViewEmpty";
import { useFollowBottom } from "../useFollowBottom";
import { EMPTY_HEX_DUMP_LIST, updateHexDumpList, type HexDumpList } from "./hexDump";
import { HexCard } from "./HexCard";
import "../byteViews.css";
import "./hex.css";

export interface HexDumpViewProps {
  /** The session's raw chunks; may be the store's own array, appended in place. */
  chunks: readonly RawChunk[];
  autoScroll: boolean;
  /** A reopened recording without raw chunks. */
  isHistorical: boolean;
  /** Told after a user scroll whether the list is at its bottom. */
  onAutoScrollChange: (atBottom: boolean) => void;
}

const OVERSCAN_CARDS = 5;

// The card list follows the chunks: only chunks past the built ones are formatted.
function useHexDumpList(chunks: readonly RawChunk[], autoScroll: boolean): HexDumpList {
  const list = useRef(EMPTY_HEX_DUMP_LIST);
  list.current = updateHexDumpList(list.current, chunks, autoScroll);
  return list.current;
}

export function HexDumpView(props: HexDumpViewProps) {
  const { chunks, autoScroll, isHistorical, onAutoScrollChange } = props;
  const list = useHexDumpList(chunks, autoScroll);
  const entries = list.entries;
  const scrollRef = useRef<HTMLDivElement>(null);

  const estimateSize = useCallback((i: number) => entries[i]?.estimatedHeight ?? 60, [entries]);
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    overscan: OVERSCAN_CARDS,
  });
  const { onScroll } = useFollowBottom({
    itemCount: entries.length,
    autoScroll,
    onAutoScrollChange,
    scrollToLast: () => virtualizer.scrollToIndex(entries.length - 1, { align: "end" }),
    followOn: [list],
  });

  if (isHistorical) {
    return (
      <div className="vx-bytes">
        <ByteViewEmpty title="Hex Dump is only available on live sessions." detail={HISTORICAL_DETAIL} />
      </div>
    );
  }
  return (
    <div className="vx-bytes vx-hex" data-testid="hex-view">
      {entries.length === 0 ? (
        <ByteViewEmpty title="No data yet — hex bytes will appear as they arrive." />
      ) : null}
      <div className="vx-bytes-scroll" ref={scrollRef} onScroll={onScroll} hidden={entries.length === 0}>
        <div className="vx-bytes-rows" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const entry = entries[item.index];
            if (!entry) return null;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="vx-bytes-slot"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <HexCard entry={entry} />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
