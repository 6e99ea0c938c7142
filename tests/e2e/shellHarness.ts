// Starts the real program in its loopback bridge mode with pseudo-terminal ports, and Chromium to drive it.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { open, type FileHandle } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export function velloxBinary(): string {
  const candidates = [
    process.env.VELLOX_BINARY,
    path.join(repoRoot, "build/release/vellox"),
    path.join(repoRoot, "build/debug/vellox"),
  ].filter((c): c is string => typeof c === "string" && c !== "");
  const found = candidates.find((c) => existsSync(c));
  if (!found) throw new Error(`vellox binary not found; tried ${candidates.join(", ")}`);
  return found;
}

async function waitFor<T>(what: string, probe: () => T | undefined | Promise<T | undefined>, ms = 10_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** One pseudo-terminal pair: the program opens `device`, the test plays the device on `host`. */
export class PtyPair {
  private host: FileHandle | null = null;
  private constructor(
    readonly device: string,
    readonly hostPath: string,
    private readonly socat: ChildProcess,
  ) {}

  static async create(dir: string, name: string): Promise<PtyPair> {
    const device = path.join(dir, `${name}`);
    const hostPath = path.join(dir, `${name}-host`);
    const socat = spawn("socat", [`pty,raw,echo=0,link=${device}`, `pty,raw,echo=0,link=${hostPath}`], {
      stdio: "ignore",
    });
    await waitFor(`pty ${name}`, () => (existsSync(device) && existsSync(hostPath) ? true : undefined));
    return new PtyPair(device, hostPath, socat);
  }

  async write(text: string): Promise<void> {
    this.host ??= await open(this.hostPath, "r+");
    await this.host.write(text);
  }

  /** The device goes away, as an unplugged adapter does. */
  async unplug(): Promise<void> {
    await this.host?.close().catch(() => undefined);
    this.host = null;
    this.socat.kill("SIGTERM");
  }

  async close(): Promise<void> {
    await this.unplug();
  }
}

export interface ShellRun {
  url: string;
  home: string;
  ports: PtyPair[];
  browser: Browser;
  context: BrowserContext;
  page: Page;
  stop: () => Promise<void>;
}

/** Starts `vellox --serve` with `portCount` virtual ports and opens its address in Chromium. */
export async function startShell(portCount: number): Promise<ShellRun> {
  const home = mkdtempSync(path.join(tmpdir(), "vellox-shell-e2e-"));
  const ports: PtyPair[] = [];
  for (let i = 0; i < portCount; i++) ports.push(await PtyPair.create(home, `ttyV${i}`));
  const program = spawn(velloxBinary(), ["--serve"], {
    env: { ...process.env, HOME: home, VELLOX_EXTRA_PORTS: ports.map((p) => p.device).join(":") },
    stdio: ["ignore", "pipe", "pipe"],
  });
  program.stderr?.on("data", (d: Buffer) => {
    if (process.env.E2E_VERBOSE) process.stderr.write(d);
  });
  const url = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: program.stdout! });
    lines.once("line", (line) => resolve(line.trim()));
    program.once("exit", (code) => reject(new Error(`vellox exited with ${code} before printing its address`)));
  });
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  const context = await browser.newContext({ locale: "en-US", timezoneId: "UTC", viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(url);
  const stop = async () => {
    await browser.close().catch(() => undefined);
    program.kill("SIGTERM");
    for (const p of ports) await p.close();
    rmSync(home, { recursive: true, force: true });
  };
  return { url, home, ports, browser, context, page, stop };
}
