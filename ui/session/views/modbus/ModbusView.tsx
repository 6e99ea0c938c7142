// The Modbus view: raw chunks cut into RTU frames, CRC-checked and decoded,
// listed in a virtualised table whose rows open into a detail panel.

import { useCallback, useState } from "react";
import type { RawChunk } from "../../store/sessionTypes";
import { ByteRowList, useByteViewPlace } from "../ByteRowList";
import { ByteViewEmpty, HISTORICAL_DETAIL } from "../ByteViewEmpty";
import { useStreamRows } from "../useStreamRows";
import { modbusFrameRows, type ModbusFrame } from "./modbusDecode";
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
  const place = useByteViewPlace(autoScroll, onAutoScrollChange);
  const list = useStreamRows(chunks, baudRate, place.following, modbusFrameRows);
  // Open rows by key, so a detail panel stays with its frame while older frames leave.
  const [open, setOpen] = useState<ReadonlySet<number>>(() => new Set());
  const toggle = useCallback((key: number) => {
    setOpen((was) => {
      const next = new Set(was);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  }, []);
  const renderRow = useCallback(
    (frame: ModbusFrame, key: number) => (
      <>
        <ModbusRow frame={frame} rowKey={key} open={open.has(key)} onToggle={toggle} />
        {open.has(key) && <ModbusDetail frame={frame} />}
      </>
    ),
    [open, toggle],
  );

  if (isHistorical) {
    return (
      <div className="vx-bytes">
        <ByteViewEmpty title="Modbus RTU decoder is only available on live sessions." detail={HISTORICAL_DETAIL} />
      </div>
    );
  }
  return (
    <div className="vx-bytes vx-modbus" data-testid="modbus-view">
      <ModbusStatusLine frames={list.rows} baudRate={baudRate} />
      <div className="vx-modbus-row vx-modbus-header">
        {COLUMNS.map((c, i) => (
          <span key={i}>{c}</span>
        ))}
      </div>
      {chunks.length === 0 ? (
        <ByteViewEmpty title="No data yet." detail="Modbus RTU frames will appear here as bytes arrive." />
      ) : null}
      <ByteRowList
        list={list}
        estimateSize={estimateSize}
        overscan={OVERSCAN_ROWS}
        place={place}
        hidden={chunks.length === 0}
        renderRow={renderRow}
      />
    </div>
  );
}
