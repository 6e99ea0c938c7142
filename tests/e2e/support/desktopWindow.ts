// The desktop window on a virtual display, reached from outside through the web view's own remote
// inspector (WebKit serves it when WEBKIT_INSPECTOR_HTTP_SERVER names an address): the benchmark runs
// scripts in the window's page as it runs them in Chromium, and reads the processes' CPU from /proc.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Readable } from "node:stream";
import WebSocket from "ws";
import { descendants } from "./processStats";
import { velloxBinary } from "./vellox";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export interface DesktopWindow {
  /** Runs `fn(arg)` in the main window's page and gives back its value (`fn` must not return a promise). */
  evaluate<A, T>(fn: (arg: A) => T, arg?: A): Promise<T>;
  /** Runs `fn(arg)` until it gives a truthy value or `timeoutMs` passes; throws `what` then. */
  waitFor<A>(fn: (arg: A) => unknown, arg: A, what: string, timeoutMs?: number): Promise<void>;
  programPid: number;
  /** The virtual display the window is on (":99"), and its X server. */
  display: string;
  displayPid: number;
  /** The web content process that runs the page. */
  webProcessPid(): number;
  /** Everything the program wrote on standard output and error so far. */
  output(): string;
  /** Resolves once the program has ended by itself, with its exit status (or the signal that ended it). */
  ended(): Promise<number | NodeJS.Signals>;
  /** Lets go of the page's inspector, so the page runs as a user's does; `evaluate` fails after it. */
  detachInspector(): void;
  close(): Promise<void>;
}

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as { port: number };
  await new Promise((done) => server.close(done));
  return port;
}

/** An X server of our own on the first free display; gives the display and the server. */
async function startXvfb(): Promise<{ display: string; server: ChildProcess }> {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = await new Promise<string>((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("Xvfb named no display in 10 s")), 10_000);
    const out = server.stdio[3] as Readable;
    out.setEncoding("utf8");
    out.on("data", (chunk: string) => {
      text += chunk;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolve(`:${text.trim()}`);
      }
    });
    server.once("exit", (code) => reject(new Error(`Xvfb ended with ${String(code)}`)));
  });
  return { display, server };
}

interface InspectorAnswer {
  result?: { result: { value: unknown }; wasThrown?: boolean };
  error?: { message: string };
}

/** One inspector connection to the window's page; requests go to the page target it announces. */
class PageInspector {
  private nextId = 1;
  private target: string | null = null;
  private readonly waiting = new Map<number, (answer: InspectorAnswer) => void>();

  private constructor(private readonly socket: WebSocket) {
    socket.on("message", (data) => {
      const message = JSON.parse(String(data));
      if (message.method === "Target.targetCreated" && message.params.targetInfo.type === "page") {
        this.target = message.params.targetInfo.targetId;
      } else if (message.method === "Target.didCommitProvisionalTarget") {
        this.target = message.params.newTargetId;
      } else if (message.method === "Target.dispatchMessageFromTarget") {
        const inner = JSON.parse(message.params.message);
        if (inner.id !== undefined) {
          this.waiting.get(inner.id)?.(inner);
          this.waiting.delete(inner.id);
        }
      }
    });
  }

  static async connect(port: number): Promise<PageInspector> {
    const index = await (await fetch(`http://127.0.0.1:${port}/`)).text();
    const socketPath = /\/socket\/\d+\/\d+\/WebPage/.exec(index)?.[0];
    if (!socketPath) throw new Error("the window's inspector lists no page");
    const socket = new WebSocket(`ws://127.0.0.1:${port}${socketPath}`);
    await new Promise((done, fail) => {
      socket.once("open", done);
      socket.once("error", fail);
    });
    const inspector = new PageInspector(socket);
    for (let i = 0; i < 100 && inspector.target === null; i++) await sleep(50);
    if (inspector.target === null) throw new Error("the window's inspector announced no page target");
    return inspector;
  }

  async evaluate<A, T>(fn: (arg: A) => T, arg?: A): Promise<T> {
    const id = this.nextId++;
    // esbuild may wrap named functions in __name(); the page has no such helper of its own.
    const expression = `(() => { const __name = (f) => f; return (${fn.toString()})(${JSON.stringify(arg ?? null)}); })()`;
    const answer = new Promise<InspectorAnswer>((done) => this.waiting.set(id, done));
    const message = JSON.stringify({ id, method: "Runtime.evaluate", params: { expression, returnByValue: true } });
    this.socket.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId: this.target, message } }));
    const { result, error } = await answer;
    if (error) throw new Error(error.message);
    if (result?.wasThrown) throw new Error(String(result.result.value ?? "the page threw"));
    return result?.result.value as T;
  }

  close() {
    this.socket.close();
  }
}

/**
 * Starts the desktop window with `extraPorts` listed, the first-run walkthrough already seen; `env`
 * adds to the program's environment.
 */
export async function startDesktopWindow(extraPorts: string[], env: Record<string, string> = {}): Promise<DesktopWindow> {
  const { display, server } = await startXvfb();
  const home = mkdtempSync(join(tmpdir(), "vellox-desktop-"));
  const inspectorPort = await freePort();
  const program = spawn(velloxBinary(), [], {
    env: {
      ...(process.env as Record<string, string>),
      DISPLAY: display,
      HOME: home,
      XDG_DATA_HOME: join(home, ".local/share"),
      XDG_CACHE_HOME: join(home, ".cache"),
      NO_AT_BRIDGE: "1",
      VELLOX_EXTRA_PORTS: extraPorts.join(":"),
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${inspectorPort}`,
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  for (const stream of [program.stdout, program.stderr]) {
    stream.setEncoding("utf8");
    stream.on("data", (text: string) => (output += text));
  }
  const ended = new Promise<number | NodeJS.Signals>((done) =>
    program.once("exit", (code, signal) => done(code ?? signal ?? "SIGKILL")),
  );
  let inspector: PageInspector | undefined;
  const close = async () => {
    inspector?.close();
    if (program.exitCode === null && program.signalCode === null) {
      program.kill("SIGTERM");
      const killer = setTimeout(() => program.kill("SIGKILL"), 5000);
      await ended;
      clearTimeout(killer);
    }
    server.kill();
    await sleep(500); // the web view's helpers may still be writing their caches
    rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };

  try {
    for (let i = 0; !output.includes("window main ready"); i++) {
      if (program.exitCode !== null || i > 600) throw new Error(`the desktop window never reported ready:\n${output}`);
      await sleep(100);
    }
    inspector = await PageInspector.connect(inspectorPort);
    const page = inspector;
    const waitFor = async <A>(fn: (arg: A) => unknown, arg: A, what: string, timeoutMs = 15_000) => {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        try {
          if (await page.evaluate(fn, arg)) return;
        } catch {
          // the page is loading again
        }
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await sleep(100);
      }
    };
    await page.evaluate(() => {
      localStorage.setItem("serial_onboarded", "1");
      location.reload();
    });
    await sleep(500);
    await waitFor(() => document.readyState === "complete" && document.querySelector('select[aria-label="Port"]') !== null, null, "the toolbar");
    return {
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      waitFor,
      programPid: program.pid ?? 0,
      display,
      displayPid: server.pid ?? 0,
      output: () => output,
      ended: () => ended,
      webProcessPid: () => {
        const web = descendants(program.pid ?? 0).find((p) => p.name.startsWith("WebKitWebProces"));
        if (!web) throw new Error("the desktop window has no web process");
        return web.pid;
      },
      detachInspector: () => inspector?.close(),
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}

/** Opens `device` from the toolbar of the window's page: picks it once listed, then presses Open. */
export async function openPortInWindow(window: DesktopWindow, device: string, tabsAfter: number): Promise<void> {
  await window.waitFor((d) => document.querySelector(`select[aria-label="Port"] option[value="${d}"]`) !== null, device, `${device} in the port list`);
  await window.evaluate((d) => {
    const select = document.querySelector<HTMLSelectElement>('select[aria-label="Port"]')!;
    // The select is React's: set its value as the browser would, then tell React.
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!.call(select, d);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }, device);
  await window.evaluate(() => document.querySelector<HTMLButtonElement>("button.vx-open-btn")!.click());
  await window.waitFor((n) => document.querySelectorAll('[role="tab"]').length >= n, tabsAfter, `tab ${tabsAfter}`);
}
