import type { ModbusFrame } from "./modbusDecode";

/** Frame counts by direction, CRC errors and the session's baud rate. */
export function ModbusStatusLine({ frames, baudRate }: { frames: readonly ModbusFrame[]; baudRate: number }) {
  let rx = 0;
  let crcErrors = 0;
  for (const f of frames) {
    if (f.direction === "rx") rx++;
    if (!f.crcValid) crcErrors++;
  }
  return (
    <div className="vx-modbus-status" data-testid="modbus-status">
      <span>{frames.length} frames</span>
      <span className="vx-modbus-dot">·</span>
      <span className="vx-modbus-rx">{rx} RX</span>
      <span className="vx-modbus-dot">·</span>
      <span className="vx-modbus-tx">{frames.length - rx} TX</span>
      <span className="vx-modbus-dot">·</span>
      <span className={crcErrors > 0 ? "vx-modbus-bad" : undefined}>{crcErrors} CRC errors</span>
      <span className="vx-modbus-dot">·</span>
      <span>{baudRate} baud</span>
    </div>
  );
}
