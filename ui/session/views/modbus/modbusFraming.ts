// Cutting Modbus RTU frames out of the byte stream. A silence longer than the gap, or a change of
// direction, ends a frame. Within a run of bytes that came without such a break (a request and its
// response that the system handed over in one read, or two responses), a frame also ends as soon as
// the bytes so far have a length that their function's request or response form allows and end in a
// valid CRC.

import type { RawChunk } from "../../store/sessionTypes";
import { gapCutter, type FrameCutter } from "../frameCutters";
import { gapFrameSpans, type FrameSpan } from "../gapFrames";
import { modbusCrcValid } from "./crc16Modbus";

/**
 * Whether a frame of function `b[1]` may be `b.length` bytes long: 5 for an exception; for functions
 * 1 to 4, 8 (request) or 5 + byte count (response); 8 for 5 and 6; for 15 and 16, 8 (response) or
 * 9 + byte count (request). Other functions have no length known here.
 */
function isFrameLength(b: readonly number[]): boolean {
  const n = b.length;
  const fc = b[1];
  if (fc & 0x80) return n === 5;
  switch (fc) {
    case 1:
    case 2:
    case 3:
    case 4:
      return n === 8 || n === 5 + b[2];
    case 5:
    case 6:
      return n === 8;
    case 15:
    case 16:
      return n === 8 || (n > 6 && n === 9 + b[6]);
    default:
      return false;
  }
}

/** Whether `b` is a whole frame: a length its function allows, ending in a valid CRC. */
export function modbusFrameComplete(b: readonly number[]): boolean {
  return b.length >= 4 && isFrameLength(b) && modbusCrcValid(b);
}

/**
 * A received frame that has the form of a request rather than a response: 8 bytes, function 1 to 6,
 * a valid CRC, and a byte count that does not give the response length (5 + byte count).
 */
export function isReceivedRequest(b: readonly number[]): boolean {
  return b.length === 8 && b[1] >= 1 && b[1] <= 6 && 5 + b[2] !== 8 && modbusCrcValid(b);
}

/** Cuts at a silence longer than `gapMs`, at a change of direction, and after every whole frame. */
export function modbusCutter(gapMs: number): FrameCutter {
  return gapCutter(gapMs, modbusFrameComplete);
}

/** A frame's bytes with the position of the chunk that holds its first byte. */
export interface PlacedFrame {
  bytes: number[];
  from: number;
}

/** The frames of the run of chunks `span`, cut after every whole frame. */
export function cutRun(chunks: readonly RawChunk[], span: FrameSpan): PlacedFrame[] {
  const frames: PlacedFrame[] = [];
  let frame: PlacedFrame = { bytes: [], from: span.from };
  for (let i = span.from; i < span.to; i++) {
    for (const b of chunks[i].bytes) {
      if (frame.bytes.length === 0) frame.from = i;
      frame.bytes.push(b);
      if (modbusFrameComplete(frame.bytes)) {
        frames.push(frame);
        frame = { bytes: [], from: i };
      }
    }
  }
  if (frame.bytes.length > 0) frames.push(frame);
  return frames;
}

/** The frames of a whole chunk list: the runs between silences and changes of direction, each cut after every whole frame. */
export function cutModbusFrames(chunks: readonly RawChunk[], gapMs: number): PlacedFrame[] {
  return gapFrameSpans(chunks, gapMs).flatMap((span) => cutRun(chunks, span));
}
