// CRC-16 as Modbus RTU frames carry it: reflected polynomial 0xA001, start 0xFFFF, no final XOR.

export function modbusCrc16(bytes: readonly number[]): number {
  let crc = 0xffff;
  for (const byte of bytes) {
    crc ^= byte & 0xff;
    for (let bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >>> 1) ^ 0xa001 : crc >>> 1;
  }
  return crc;
}

/** At least 4 bytes and the last two are the CRC of the rest, low byte first. */
export function modbusCrcValid(frame: readonly number[]): boolean {
  if (frame.length < 4) return false;
  const crc = modbusCrc16(frame.slice(0, -2));
  return frame[frame.length - 2] === (crc & 0xff) && frame[frame.length - 1] === crc >>> 8;
}
