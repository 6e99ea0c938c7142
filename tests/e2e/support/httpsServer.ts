// A throwaway certificate authority and an HTTPS server on 127.0.0.1 signed by it, answering GET
// requests from a table of routes. The program trusts the authority through VELLOX_CA_BUNDLE.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import type { ServerResponse } from "node:http";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface Route {
  status?: number;
  body: string | Buffer;
  /** Sends the body in this many pieces, `pauseMs` apart, so a download shows its progress. */
  pieces?: number;
  pauseMs?: number;
}

/**
 * A body of `bytes` filler bytes made as it is sent, 1 MiB at a time as fast as the client takes
 * it, so that the server holds none of it; `announce: false` leaves out the Content-Length.
 */
export interface FillerRoute {
  status?: number;
  fillerBytes: number;
  announce: boolean;
}

export interface HttpsServer {
  /** "https://127.0.0.1:<port>" followed by `path`. */
  url(path: string): string;
  caFile: string;
  set(path: string, route: Route | FillerRoute): void;
  /** How many requests reached `path`. */
  hits(path: string): number;
  close(): Promise<void>;
}

function makeCertificates(dir: string): void {
  const openssl = (...args: string[]) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore" });
  openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Journey test authority");
  openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  execFileSync("sh", ["-c", "printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf"], { cwd: dir });
  openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
    "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf");
}

function sendFiller(response: ServerResponse, route: FillerRoute): void {
  const headers: Record<string, string> = route.announce ? { "Content-Length": String(route.fillerBytes) } : {};
  response.writeHead(route.status ?? 200, headers);
  const piece = Buffer.alloc(1024 * 1024, 0x78);
  let sent = 0;
  const pump = () => {
    while (sent < route.fillerBytes && !response.destroyed) {
      const size = Math.min(piece.length, route.fillerBytes - sent);
      sent += size;
      if (!response.write(size === piece.length ? piece : piece.subarray(0, size))) {
        response.once("drain", pump);
        return;
      }
    }
    if (!response.destroyed) response.end();
  };
  pump();
}

export async function startHttpsServer(): Promise<HttpsServer> {
  const dir = mkdtempSync(join(tmpdir(), "vellox-https-"));
  makeCertificates(dir);
  const routes = new Map<string, Route | FillerRoute>();
  const hits = new Map<string, number>();
  const server: Server = createServer(
    { key: readFileSync(join(dir, "server.key")), cert: readFileSync(join(dir, "server.pem")) },
    (request, response) => {
      const path = (request.url ?? "/").split("?")[0] ?? "/";
      hits.set(path, (hits.get(path) ?? 0) + 1);
      const route = routes.get(path);
      if (!route) {
        response.writeHead(404).end();
        return;
      }
      if ("fillerBytes" in route) {
        sendFiller(response, route);
        return;
      }
      const body = Buffer.from(route.body);
      response.writeHead(route.status ?? 200, { "Content-Length": String(body.length) });
      const pieces = Math.max(1, route.pieces ?? 1);
      const size = Math.ceil(body.length / pieces);
      let sent = 0;
      const sendNext = () => {
        const end = Math.min(body.length, sent + size);
        response.write(body.subarray(sent, end));
        sent = end;
        if (sent >= body.length) response.end();
        else setTimeout(sendNext, route.pauseMs ?? 0);
      };
      sendNext();
    },
  );
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: (path) => `https://127.0.0.1:${port}${path}`,
    caFile: join(dir, "ca.pem"),
    set: (path, route) => routes.set(path, route),
    hits: (path) => hits.get(path) ?? 0,
    close: async () => {
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
