// A bare WebSocket client of the bridge's event socket that the test can stop reading: it pauses
// the TCP socket, so the program sees a page that has fallen behind.
import { randomBytes } from "node:crypto";
import { connect, type Socket } from "node:net";
import type { Vellox } from "./vellox";

export interface RawEventSocket {
  /** The text frames received so far, in order. */
  frames: string[];
  pause(): void;
  resume(): void;
  close(): void;
}

export function openRawEvents(vellox: Vellox, query: string): Promise<RawEventSocket> {
  return new Promise((resolve, reject) => {
    const socket: Socket = connect(vellox.port, "127.0.0.1");
    const frames: string[] = [];
    let pending = Buffer.alloc(0);
    let upgraded = false;
    let message: Buffer[] = [];
    const parseFrames = () => {
      for (;;) {
        if (pending.length < 2) return;
        const fin = (pending[0] & 0x80) !== 0;
        const opcode = pending[0] & 0x0f;
        let length = pending[1] & 0x7f;
        let offset = 2;
        if (length === 126) {
          if (pending.length < 4) return;
          length = pending.readUInt16BE(2);
          offset = 4;
        } else if (length === 127) {
          if (pending.length < 10) return;
          length = Number(pending.readBigUInt64BE(2));
          offset = 10;
        }
        if (pending.length < offset + length) return;
        const payload = pending.subarray(offset, offset + length);
        pending = pending.subarray(offset + length);
        if (opcode === 1 || opcode === 0) {
          message.push(Buffer.from(payload));
          if (fin) {
            frames.push(Buffer.concat(message).toString("utf8"));
            message = [];
          }
        }
      }
    };
    socket.on("connect", () => {
      socket.write(
        [
          `GET /events?token=${vellox.token}&${query} HTTP/1.1`,
          `Host: 127.0.0.1:${vellox.port}`,
          "Connection: Upgrade",
          "Upgrade: websocket",
          "Sec-WebSocket-Version: 13",
          `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}`,
          "",
          "",
        ].join("\r\n"),
      );
    });
    socket.on("data", (chunk: Buffer) => {
      pending = Buffer.concat([pending, chunk]);
      if (!upgraded) {
        const end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const head = pending.subarray(0, end).toString("latin1");
        if (!head.startsWith("HTTP/1.1 101")) {
          reject(new Error(`event socket refused: ${head.split("\r\n")[0]}`));
          socket.destroy();
          return;
        }
        upgraded = true;
        pending = pending.subarray(end + 4);
        resolve({ frames, pause: () => socket.pause(), resume: () => socket.resume(), close: () => socket.destroy() });
      }
      parseFrames();
    });
    socket.on("error", reject);
  });
}
