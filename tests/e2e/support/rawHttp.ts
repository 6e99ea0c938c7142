// HTTP as a test needs to send it: exact headers, bodies sent at the test's pace, and the answer
// seen as soon as it comes, whether or not the body was taken.
import { connect, type Socket } from "node:net";
import type { Vellox } from "./vellox";

export interface EarlyAnswer {
  status: number;
  /** Body bytes written before the answer arrived (or the connection ended). */
  sentBeforeAnswer: number;
}

/**
 * Sends a request whose header announces `contentLength` bytes, then writes the body in 1 MiB pieces
 * until it is all sent or an answer (or the end of the connection) arrives.
 */
export function postAnnouncing(
  vellox: Vellox,
  path: string,
  headers: Record<string, string>,
  contentLength: number,
): Promise<EarlyAnswer> {
  return new Promise((resolve) => {
    const socket = connect(vellox.port, "127.0.0.1");
    const piece = Buffer.alloc(1024 * 1024, 0x61);
    let sent = 0;
    let answered = false;
    let received = "";
    const finish = (status: number) => {
      if (answered) return;
      answered = true;
      resolve({ status, sentBeforeAnswer: sent });
      socket.destroy();
    };
    // One piece a turn of the event loop: while the kernel takes every piece at once, a loop that
    // kept writing would never read the answer, and would write on until the server closed.
    const pump = () => {
      if (answered || sent >= contentLength) return;
      const size = Math.min(piece.length, contentLength - sent);
      sent += size;
      if (socket.write(size === piece.length ? piece : piece.subarray(0, size))) setImmediate(pump);
      else socket.once("drain", pump);
    };
    socket.on("connect", () => {
      const lines = [
        `POST ${path} HTTP/1.1`,
        `Host: 127.0.0.1:${vellox.port}`,
        `Content-Length: ${contentLength}`,
        "Content-Type: application/json",
        ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`),
      ];
      socket.write(`${lines.join("\r\n")}\r\n\r\n`);
      pump();
    });
    socket.on("data", (chunk: Buffer) => {
      received += chunk.toString("latin1");
      const status = /^HTTP\/1\.1 (\d{3})/.exec(received);
      if (status) finish(Number(status[1]));
    });
    socket.on("error", () => finish(0));
    socket.on("close", () => finish(0));
  });
}

/** Opens `count` connections that send nothing; resolves once all are connected. */
export async function openIdleConnections(port: number, count: number): Promise<Socket[]> {
  return Promise.all(
    Array.from(
      { length: count },
      () =>
        new Promise<Socket>((resolve, reject) => {
          const socket = connect(port, "127.0.0.1", () => resolve(socket));
          socket.on("error", reject);
        }),
    ),
  );
}

/** One admitted call with the launch token; resolves with the status and body. */
export async function call(
  vellox: Vellox,
  command: string,
  args: object = {},
): Promise<{ status: number; body: string }> {
  const response = await fetch(`${vellox.origin}/ipc/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Vellox-Token": vellox.token, "X-Vellox-Window": "main" },
    body: JSON.stringify(args),
  });
  return { status: response.status, body: await response.text() };
}
