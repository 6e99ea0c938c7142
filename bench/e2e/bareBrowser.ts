// A headless Chromium that the benchmark launches itself, so that it can measure a page the way a user
// sees it: without DevTools watching its network traffic.
//
// playwright-core drives the page while the benchmark sets it up (it opens the ports from the toolbar),
// then lets go of it. Playwright keeps the Network domain on for every page it is attached to, and
// Chromium then copies every WebSocket frame the page receives (at four busy ports, about 16 MB/s of
// event text) into DevTools messages. After `detach` the page is reached through a bare DevTools pipe
// on which only the domains the benchmark asks for (Runtime, Performance, Profiler, Tracing) are on.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import type { Readable, Writable } from "node:stream";
import { chromium, type Browser, type Page } from "playwright-core";
import { CHROMIUM, QUIET_CHROMIUM_ARGS, skipWalkthrough } from "../../tests/e2e/support/browser";

type Params = Record<string, unknown>;
type Handler = (params: any) => void; // eslint-disable-line @typescript-eslint/no-explicit-any

/** The page as the benchmark reaches it after Playwright has let go. */
export interface BarePage {
  send<T = any>(method: string, params?: Params): Promise<T>; // eslint-disable-line @typescript-eslint/no-explicit-any
  on(event: string, handler: Handler): void;
  once(event: string, handler: Handler): void;
  /** Runs `fn(arg)` in the page and gives back its (awaited) value. */
  evaluate<A, T>(fn: (arg: A) => T | Promise<T>, arg?: A): Promise<T>;
}

export interface DetachableBrowser {
  /** The page while Playwright drives it; do not use it after `detach`. */
  page: Page;
  /** The browser's own process; its helpers (renderers, the GPU process) are its descendants. */
  pid: number;
  detach(): Promise<BarePage>;
  close(): Promise<void>;
}

class DevtoolsPipe {
  private nextId = 1;
  private readonly waiting = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
  private readonly handlers = new Map<string, Handler[]>();
  private buffered = "";

  constructor(
    private readonly input: Writable,
    output: Readable,
  ) {
    output.setEncoding("utf8");
    output.on("data", (chunk: string) => {
      this.buffered += chunk;
      for (let end = this.buffered.indexOf("\0"); end >= 0; end = this.buffered.indexOf("\0")) {
        const message = JSON.parse(this.buffered.slice(0, end));
        this.buffered = this.buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
  }

  private dispatch(message: { id?: number; method?: string; params?: unknown; result?: unknown; error?: { message: string } }) {
    if (message.id !== undefined) {
      const waiter = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) waiter?.reject(new Error(message.error.message));
      else waiter?.resolve(message.result);
      return;
    }
    for (const handler of this.handlers.get(message.method ?? "") ?? []) handler(message.params);
  }

  send<T>(method: string, params: Params = {}, sessionId?: string): Promise<T> {
    const id = this.nextId++;
    this.input.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + "\0");
    return new Promise<T>((resolve, reject) => this.waiting.set(id, { resolve: resolve as (v: unknown) => void, reject }));
  }

  on(event: string, handler: Handler) {
    this.handlers.set(event, [...(this.handlers.get(event) ?? []), handler]);
  }

  off(event: string, handler: Handler) {
    this.handlers.set(event, (this.handlers.get(event) ?? []).filter((h) => h !== handler));
  }
}

async function waitForFile(file: string, timeoutMs: number): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const text = readFileSync(file, "utf8");
      if (text.includes("\n")) return text;
    } catch {
      // not written yet
    }
    if (Date.now() > deadline) throw new Error(`Chromium wrote no ${path.basename(file)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

/**
 * Opens `url` in a Chromium of our own with the journeys' locale, time zone and window size, the
 * first-run walkthrough already seen.
 */
export async function launchDetachable(url: string): Promise<DetachableBrowser> {
  const profile = mkdtempSync(path.join(os.tmpdir(), "vellox-bench-chromium-"));
  const child: ChildProcess = spawn(
    CHROMIUM,
    [
      "--headless=new",
      ...QUIET_CHROMIUM_ARGS,
      "--lang=en-US",
      "--window-size=1280,800",
      "--remote-debugging-pipe",
      "--remote-debugging-port=0",
      `--user-data-dir=${profile}`,
      "about:blank",
    ],
    { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"], env: { ...process.env, TZ: "UTC", LANG: "en_US.UTF-8" } },
  );
  const pipe = new DevtoolsPipe(child.stdio[3] as Writable, child.stdio[4] as Readable);
  const port = (await waitForFile(path.join(profile, "DevToolsActivePort"), 15_000)).split("\n")[0];
  const browser: Browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  const context = browser.contexts()[0];
  await skipWalkthrough(context);
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(url);

  const close = async () => {
    const exited = new Promise((done) => child.once("exit", done));
    await Promise.race([pipe.send("Browser.close"), exited]);
    await Promise.race([exited, new Promise((done) => setTimeout(done, 5000))]);
    if (child.exitCode === null) child.kill("SIGKILL");
    await exited;
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };

  const detach = async (): Promise<BarePage> => {
    // Disconnecting leaves the browser's own context and its page as they are.
    await browser.close();
    const { targetInfos } = await pipe.send<{ targetInfos: { targetId: string; type: string; url: string }[] }>("Target.getTargets");
    const target = targetInfos.find((t) => t.type === "page" && t.url.startsWith(url.split("?")[0]));
    if (!target) throw new Error("the page is gone after Playwright let go of it");
    const { sessionId } = await pipe.send<{ sessionId: string }>("Target.attachToTarget", { targetId: target.targetId, flatten: true });
    const send = <T>(method: string, params?: Params) => pipe.send<T>(method, params, sessionId);
    return {
      send,
      on: (event, handler) => pipe.on(event, handler),
      once: (event, handler) => {
        const once: Handler = (params) => {
          pipe.off(event, once);
          handler(params);
        };
        pipe.on(event, once);
      },
      evaluate: async <A, T>(fn: (arg: A) => T | Promise<T>, arg?: A): Promise<T> => {
        // esbuild may wrap named functions in __name(); the page has no such helper of its own.
        const expression = `(() => { const __name = (f) => f; return (${fn.toString()})(${JSON.stringify(arg ?? null)}); })()`;
        const answer = await send<{ result: { value: T }; exceptionDetails?: { text: string; exception?: { description?: string } } }>(
          "Runtime.evaluate",
          { expression, awaitPromise: true, returnByValue: true },
        );
        if (answer.exceptionDetails) {
          throw new Error(answer.exceptionDetails.exception?.description ?? answer.exceptionDetails.text);
        }
        return answer.result.value;
      },
    };
  };

  return { page, pid: child.pid ?? 0, detach, close };
}
