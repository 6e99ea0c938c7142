import { memo, type CSSProperties } from "react";
import { formatHex } from "../../../common/hex";
import { formatClockMs } from "../byteText";
import { asciiCells, BYTES_PER_ROW, hexCells } from "../hex/hexDump";
import { UNMATCHED_COLOR } from "./packetConfig";
import { fieldCountText } from "./packetEditing";
import type { DecodedPacket } from "./packetFields";

function DumpRows({ bytes }: { bytes: readonly number[] }) {
  const withOffsets = bytes.length > BYTES_PER_ROW;
  const rows: number[][] = [];
  for (let at = 0; at < bytes.length; at += BYTES_PER_ROW) rows.push(bytes.slice(at, at + BYTES_PER_ROW));
  return (
    <div className="vx-packet-dump">
      {rows.map((row, i) => (
        <div key={i} className="vx-packet-dump-row">
          <span>
            {withOffsets ? `${formatHex(i * BYTES_PER_ROW, 4)}  ` : ""}
            {hexCells(row)}
          </span>
          <span className="vx-packet-ascii">{asciiCells(row)}</span>
        </div>
      ))}
    </div>
  );
}

/** One frame: direction, type, time and size over its dump and decoded fields, in the type's colour. */
export const PacketCard = memo(function PacketCard({ packet }: { packet: DecodedPacket }) {
  const type = packet.matchedType;
  const fields = packet.decodedFields;
  const style = { "--vx-packet-color": type?.color ?? UNMATCHED_COLOR } as CSSProperties;
  return (
    <div className="vx-packet-card" style={style} data-testid="packet-card">
      <div className="vx-packet-head">
        <span className="vx-packet-dir">{packet.direction.toUpperCase()}</span>
        {type ? <b className="vx-packet-type">{type.name}</b> : <i className="vx-packet-type">unmatched</i>}
        <span>·</span>
        <span>{formatClockMs(packet.ts)}</span>
        <span>·</span>
        <span>{packet.bytes.length}B</span>
        {fields.length > 0 && (
          <>
            <span>·</span>
            <span>{fieldCountText(fields.length)}</span>
          </>
        )}
      </div>
      <div className="vx-packet-body">
        <DumpRows bytes={packet.bytes} />
        {fields.length > 0 && (
          <div className="vx-packet-fields">
            {fields.map((f, i) => (
              <span key={i} className="vx-packet-field">
                {f.name}=<b>{f.value}</b>
              </span>
            ))}
          </div>
        )}
      </div>
    </div>
  );
});
