// Two linked pseudo-terminals from socat: the program opens one end as its serial port, the test
// writes and reads the other.
import { spawn, type ChildProcess } from "node:child_process";
import { createReadStream, createWriteStream, type ReadStream } from "node:fs";

export interface PtyPair {
  /** The end to hand to the program (for instance through VELLOX_EXTRA_PORTS). */
  device: string;
  /** The end the test drives. */
  peer: string;
  /**
   * Writes bytes or text to the peer end. Fails when the pseudo-terminal has not taken it within
   * `timeoutMs`: whoever holds `device` has stopped reading.
   */
  write(data: string | Uint8Array, timeoutMs?: number): Promise<void>;
  /** Reads from the peer end until `predicate` holds for everything read so far, or `timeoutMs` passes. */
  readUntil(predicate: (received: Buffer) => boolean, timeoutMs?: number): Promise<Buffer>;
  close(): Promise<void>;
}

export async function openPtyPair(): Promise<PtyPair> {
  const socat: ChildProcess = spawn("socat", ["-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  const paths = await new Promise<string[]>((resolve, reject) => {
    const found: string[] = [];
    let text = "";
    const timer = setTimeout(() => reject(new Error(`socat gave no ptys:\n${text}`)), 10_000);
    socat.stderr?.setEncoding("utf8");
    socat.stderr?.on("data", (chunk: string) => {
      text += chunk;
      for (const match of chunk.matchAll(/PTY is (\/dev\/pts\/\d+)/g)) found.push(match[1]);
      if (found.length >= 2) {
        clearTimeout(timer);
        resolve(found.slice(0, 2));
      }
    });
    socat.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`socat ended with ${String(code)}:\n${text}`));
    });
  });
  const [device, peer] = paths;

  let received = Buffer.alloc(0);
  let reader: ReadStream | null = null;
  const waiters = new Set<() => void>();
  const startReading = () => {
    if (reader) return;
    reader = createReadStream(peer, { flags: "r+" });
    reader.on("data", (chunk: Buffer | string) => {
      received = Buffer.concat([received, typeof chunk === "string" ? Buffer.from(chunk) : chunk]);
      for (const wake of [...waiters]) wake();
    });
    reader.on("error", () => undefined);
  };
  const writer = createWriteStream(peer, { flags: "r+" });
  writer.on("error", () => undefined);

  return {
    device,
    peer,
    write: (data, timeoutMs = 60_000) =>
      new Promise<void>((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error(`${device} took no ${data.length} bytes within ${timeoutMs} ms: is it still read?`)),
          timeoutMs,
        );
        writer.write(data, (error) => {
          clearTimeout(timer);
          if (error) reject(error);
          else resolve();
        });
      }),
    readUntil: (predicate, timeoutMs = 10_000) => {
      startReading();
      return new Promise<Buffer>((resolve, reject) => {
        const check = () => {
          if (!predicate(received)) return;
          waiters.delete(check);
          clearTimeout(timer);
          resolve(received);
        };
        const timer = setTimeout(() => {
          waiters.delete(check);
          reject(new Error(`pty read timed out; got ${JSON.stringify(received.toString("latin1"))}`));
        }, timeoutMs);
        waiters.add(check);
        check();
      });
    },
    close: async () => {
      reader?.destroy();
      writer.destroy();
      if (socat.exitCode === null) {
        const ended = new Promise<void>((done) => socat.once("exit", () => done()));
        socat.kill("SIGTERM");
        await ended;
      }
    },
  };
}
