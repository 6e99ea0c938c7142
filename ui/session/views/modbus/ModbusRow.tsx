import { memo } from "react";
import { formatClockMs } from "../byteText";
import { DirectionBadge } from "../DirectionBadge";
import { modbusAddressText, modbusFrameSummary, modbusFunctionText, type ModbusFrame } from "./modbusDecode";

export interface ModbusRowProps {
  frame: ModbusFrame;
  /** Stays with the frame while older frames leave: it picks the row's stripe and is handed to onToggle. */
  rowKey: number;
  open: boolean;
  onToggle: (rowKey: number) => void;
}

function CrcMark({ frame }: { frame: ModbusFrame }) {
  if (frame.bytes.length < 4) return <span className="vx-modbus-crc">—</span>;
  return frame.crcValid ? (
    <span className="vx-modbus-crc vx-modbus-good" title="CRC valid">
      ✓
    </span>
  ) : (
    <span className="vx-modbus-crc vx-modbus-bad" title="CRC mismatch">
      ✗
    </span>
  );
}

/** One frame's table row; a click opens or closes its detail panel. */
export const ModbusRow = memo(function ModbusRow({ frame, rowKey, open, onToggle }: ModbusRowProps) {
  const exception = frame.decoded?.isException ?? false;
  // Cells are cut to the column's width; the hover text gives the whole of it.
  const functionText = modbusFunctionText(frame);
  const summary = modbusFrameSummary(frame);
  return (
    <div
      className={`vx-modbus-row${rowKey % 2 === 1 ? " vx-modbus-row-odd" : ""}`}
      data-testid="modbus-row"
      onClick={() => onToggle(rowKey)}
    >
      <span>{formatClockMs(frame.ts)}</span>
      <span>
        <DirectionBadge direction={frame.direction} />
      </span>
      <span>{modbusAddressText(frame)}</span>
      <span className={exception ? "vx-modbus-bad" : undefined} title={functionText}>
        {functionText}
      </span>
      <span className="vx-modbus-details" title={summary}>
        {summary}
      </span>
      <CrcMark frame={frame} />
      <span className="vx-modbus-chevron">{open ? "▾" : "▸"}</span>
    </div>
  );
});
