import type { ReactNode } from "react";
import { bytesToHex, hexByte } from "../../../common/hex";
import { decimalAndHex4, modbusValueDetail, type ModbusFrame } from "./modbusDecode";

function Card({ label, children, bad }: { label: string; children: ReactNode; bad?: boolean }) {
  return (
    <div className={`vx-modbus-card${bad ? " vx-modbus-bad" : ""}`}>
      <div className="vx-modbus-card-label">{label}</div>
      <div className="vx-modbus-card-value">{children}</div>
    </div>
  );
}

function ReceivedCrc({ bytes, valid }: { bytes: readonly number[]; valid: boolean }) {
  // Sent low byte first, so the received CRC reads high byte first.
  const crc = `0x${hexByte(bytes[bytes.length - 1])} ${hexByte(bytes[bytes.length - 2])}`;
  return (
    <Card label="CRC (received)">
      {crc}
      {"  "}
      <span className={valid ? "vx-modbus-good" : "vx-modbus-bad"}>{valid ? "✓ valid" : "✗ mismatch"}</span>
    </Card>
  );
}

/** The open panel under a row: raw bytes, the decoded fields and the received CRC. */
export function ModbusDetail({ frame }: { frame: ModbusFrame }) {
  const d = frame.decoded;
  return (
    <div className="vx-modbus-detail" data-testid="modbus-detail">
      <div className="vx-modbus-raw">
        <span className="vx-modbus-card-label">Raw ({frame.bytes.length} bytes)</span>
        <code>{bytesToHex(frame.bytes)}</code>
      </div>
      <div className="vx-modbus-cards">
        {d && (
          <>
            <Card label="Address">{`${d.address} (0x${hexByte(d.address)})`}</Card>
            <Card label="Function">{`0x${hexByte(d.fc & 0x7f)}  ${d.fcName}`}</Card>
            {d.startAddress !== undefined && <Card label="Start Addr">{decimalAndHex4(d.startAddress)}</Card>}
            {d.quantity !== undefined && <Card label="Quantity">{d.quantity}</Card>}
            {d.value !== undefined && <Card label="Value">{modbusValueDetail(d, d.value)}</Card>}
            {d.byteCount !== undefined && <Card label="Byte Count">{d.byteCount}</Card>}
            {d.isException && d.exceptionCode !== undefined && (
              <Card label="Exception" bad>{`${d.exceptionName} (code 0x${hexByte(d.exceptionCode)})`}</Card>
            )}
            {d.values && d.values.length > 0 && (
              <Card label="Values">
                <span className="vx-modbus-chips">
                  {d.values.map((v, i) => (
                    <span key={i} className="vx-modbus-chip">{`[${i}]=${v}`}</span>
                  ))}
                </span>
              </Card>
            )}
          </>
        )}
        {frame.bytes.length >= 4 && <ReceivedCrc bytes={frame.bytes} valid={frame.crcValid} />}
      </div>
    </div>
  );
}
