// The Modbus view: raw chunks cut into RTU frames, CRC-checked and decoded,
// listed in a virtualised table whose rows open into a detail panel.

import { useCallback, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import type { RawChunk } from "../../store/sessionTypes";
import { ByteViewEmpty, HISTORICAL_DETAIL } from "../ByteViewEmpty";
import { useChunkRows } from "../useChunkRows";
import { useFollowBottom } from "../useFollowBottom";
import { splitModbusFrames } from "./modbusDecode";
import { ModbusDetail } from "./ModbusDetail";
import { ModbusRow } from "./ModbusRow";
import { ModbusStatusLine } from "./ModbusStatusLine";
import "../byteViews.css";
import "./modbus.css";

export interface ModbusViewProps {
  /** The session's raw chunks; may be the store's own array, appended in place. */
  chunks: readonly RawChunk[];
  /** The session's baud rate; 0 for a reopened recording (framed as 9600). */
  baudRate: number;
  autoScroll: boolean;
  /** A reopened recording without raw chunks. */
  isHistorical: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
}

const ESTIMATED_ROW_PX = 34;
const OVERSCAN_ROWS = 10;
const estimateSize = () => ESTIMATED_ROW_PX;
const COLUMNS = ["Time", "Dir", "Addr", "Function", "Details", "CRC", ""];

export function ModbusView(props: ModbusViewProps) {
  const { chunks, baudRate, autoScroll, isHistorical, onAutoScrollChange } = props;
  const frames = useChunkRows(chunks, baudRate, autoScroll, splitModbusFrames);
  const [open, setOpen] = useState<ReadonlySet<number>>(() => new Set());
  const toggle = useCallback((index: number) => {
    setOpen((was) => {
      const next = new Set(was);
      if (!next.delete(index)) next.add(index);
      return next;
    });
  }, []);

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: frames.length,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    overscan: OVERSCAN_ROWS,
  });
  const { onScroll } = useFollowBottom({
    itemCount: frames.length,
    autoScroll,
    onAutoScrollChange,
    scrollToLast: () => virtualizer.scrollToIndex(frames.length - 1, { align: "end" }),
    followOn: [frames],
  });

  if (isHistorical) {
    return (
      <div className="vx-bytes">
        <ByteViewEmpty title="Modbus RTU decoder is only available on live sessions." detail={HISTORICAL_DETAIL} />
      </div>
    );
  }
  return (
    <div className="vx-bytes vx-modbus" data-testid="modbus-view">
      <ModbusStatusLine frames={frames} baudRate={baudRate} />
      <div className="vx-modbus-row vx-modbus-header">
        {COLUMNS.map((c, i) => (
          <span key={i}>{c}</span>
        ))}
      </div>
      {chunks.length === 0 ? (
        <ByteViewEmpty title="No data yet." detail="Modbus RTU frames will appear here as bytes arrive." />
      ) : null}
      <div className="vx-bytes-scroll" ref={scrollRef} onScroll={onScroll} hidden={chunks.length === 0}>
        <div className="vx-bytes-rows" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const frame = frames[item.index];
            if (!frame) return null;
            const isOpen = open.has(item.index);
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="vx-bytes-slot"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <ModbusRow frame={frame} index={item.index} open={isOpen} onToggle={toggle} />
                {isOpen && <ModbusDetail frame={frame} />}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
