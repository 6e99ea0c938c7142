// The bridge under hostile or unlucky load: unauthenticated requests with huge bodies, idle
// connections, scripts whose WebSocket handshakes never finish, and a process out of file descriptors.
import { execFileSync } from "node:child_process";
import { connect, createServer } from "node:net";
import { afterEach, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { cpuShareOver, openDescriptors, residentKiB } from "./support/processStats";
import { call, openIdleConnections, postAnnouncing } from "./support/rawHttp";
import { startVellox, type Vellox } from "./support/vellox";

const MiB = 1024 * 1024;
// Freed memory goes back at once instead of into the sanitizer's quarantine, so that the resident
// size shows what the program keeps.
const measurable = { ASAN_OPTIONS: "quarantine_size_mb=1:detect_leaks=0" };

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function until(condition: () => boolean | Promise<boolean>, timeoutMs: number): Promise<boolean> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await condition()) return true;
    await sleep(100);
  }
  return condition();
}

function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

function canConnect(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1", () => {
      socket.destroy();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

describe("bridge limits", () => {
  let vellox: Vellox | undefined;

  afterEach(async () => {
    await vellox?.stop();
    vellox = undefined;
  });

  it("refuses calls by their header before reading huge bodies, and keeps its memory", async () => {
    const program = await startVellox({ env: measurable });
    vellox = program;
    await call(program, "plugin:app|version");
    const idle = residentKiB(program.process.pid ?? 0);

    const refused = await Promise.all(
      Array.from({ length: 16 }, () => postAnnouncing(program, "/ipc/plugin:app%7Cversion", {}, 64 * MiB)),
    );
    const tooLarge = await postAnnouncing(
      program,
      "/ipc/plugin:app%7Cversion",
      { "X-Vellox-Token": program.token, "X-Vellox-Window": "main" },
      17 * MiB,
    );
    const grownKiB = residentKiB(program.process.pid ?? 0) - idle;

    for (const answer of refused) {
      expect(answer.status).toBe(401);
      expect(answer.sentBeforeAnswer).toBeLessThan(64 * MiB);
    }
    expect(tooLarge.status).toBe(413);
    expect(tooLarge.sentBeforeAnswer).toBeLessThan(17 * MiB);
    expect(grownKiB).toBeLessThan(8 * 1024);
    expect((await call(program, "plugin:app|version")).status).toBe(200);
  });

  it("serves a bounded number of connections and closes idle ones", async () => {
    const program = await startVellox();
    vellox = program;
    const pid = program.process.pid ?? 0;
    // Let start-up open what it opens by itself (the WebSocket listener and the like) first.
    await sleep(500);
    const before = openDescriptors(pid);
    const idle = await openIdleConnections(program.port, 100);
    await sleep(500);
    const held = openDescriptors(pid) - before;
    expect(held).toBeGreaterThan(0);
    // 64 connections, and room for a descriptor the program may open meanwhile on its own.
    expect(held).toBeLessThanOrEqual(66);

    // Every idle connection is closed in time: the oldest at once to make room, the rest at their time-out.
    // The oldest may be closed already, before anyone listened for it.
    const closed = idle.map((socket) =>
      socket.destroyed ? Promise.resolve() : new Promise<void>((resolve) => socket.once("close", () => resolve())),
    );
    for (const socket of idle) socket.resume();
    const allClosed = await Promise.race([Promise.all(closed).then(() => true), sleep(45_000).then(() => false)]);
    expect(allClosed).toBe(true);
    expect((await call(program, "plugin:app|version")).status).toBe(200);
  }, 60_000);

  it("backs off quietly while out of descriptors and recovers when they free up", async () => {
    const program = await startVellox({ env: measurable });
    vellox = program;
    const pid = program.process.pid ?? 0;
    const wsPort = await freePort();
    expect((await call(program, "set_ws_port", { port: wsPort })).status).toBe(200);
    expect(await until(() => canConnect(wsPort), 10_000)).toBe(true);

    const limit = openDescriptors(pid) + 6;
    execFileSync("prlimit", [`--pid=${pid}`, `--nofile=${limit}:${limit}`]);
    const held = [
      ...(await openIdleConnections(program.port, 30)),
      ...(await openIdleConnections(wsPort, 30)),
    ];
    await sleep(500);
    const stderrBefore = program.stderr().length;
    const share = await cpuShareOver(pid, 2000);
    const lines = program.stderr().slice(stderrBefore).split("\n").filter((line) => line.includes("accept error"));

    expect(share).toBeLessThan(0.5);
    // Both loops together: at most about one line a second each.
    expect(lines.length).toBeLessThanOrEqual(6);
    expect(program.stderr()).toMatch(/accept error: Too many open files/);

    for (const socket of held) socket.destroy();
    expect(await until(async () => (await call(program, "plugin:app|version").catch(() => ({ status: 0 }))).status === 200, 5000)).toBe(
      true,
    );
  }, 60_000);

  it("welcomes a script beside handshakes that never finish, and closes them: the oldest to make room, the rest at their deadline", async () => {
    const program = await startVellox();
    vellox = program;
    const pid = program.process.pid ?? 0;
    const wsPort = await freePort();
    expect((await call(program, "set_ws_port", { port: wsPort })).status).toBe(200);
    expect(await until(() => canConnect(wsPort), 10_000)).toBe(true);
    execFileSync("prlimit", [`--pid=${pid}`, "--nofile=256:256"]);
    await sleep(500);
    const before = openDescriptors(pid);

    // More unfinished handshakes than the program may hold descriptors.
    const unfinished = await openIdleConnections(wsPort, 300);
    let closedByServer = 0;
    for (const socket of unfinished) {
      socket.on("close", () => (closedByServer += 1));
      socket.resume();
      socket.write("GET / HTTP/1.1\r\n");
    }
    // 64 handshakes at once, and room for a descriptor the program may open meanwhile on its own.
    expect(await until(() => openDescriptors(pid) - before <= 66, 5000)).toBe(true);
    expect((await call(program, "get_ws_status")).status).toBe(200);

    // A script is welcomed at once: the oldest unfinished handshakes made room for it.
    const welcome = await new Promise<string>((resolve, reject) => {
      const client = new WebSocket(`ws://127.0.0.1:${wsPort}`);
      client.once("message", (data) => {
        resolve(String(data));
        client.terminate();
      });
      client.once("error", reject);
    });
    expect(welcome).toBe('{"type":"welcome","version":"0.1.0"}');
    expect(await until(() => closedByServer >= 300 - 64, 5000)).toBe(true);

    // The rest end at their deadline, closed by the program.
    expect(await until(() => closedByServer === 300, 30_000)).toBe(true);
    expect((await call(program, "plugin:app|version")).status).toBe(200);
    for (const socket of unfinished) socket.destroy();
  }, 90_000);
});
