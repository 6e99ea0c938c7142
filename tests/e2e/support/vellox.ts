// Starts the real program as the browser bridge (`vellox --serve`) for one suite, in a home folder of
// its own, and stops it again.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(fileURLToPath(new URL(".", import.meta.url)), "../../..");

/** The program to drive: $VELLOX_BINARY, else the debug build, else the release build. */
export function velloxBinary(): string {
  const candidates = [
    process.env.VELLOX_BINARY,
    join(repoRoot, "build/debug/vellox"),
    join(repoRoot, "build/release/vellox"),
  ].filter((path): path is string => typeof path === "string" && path !== "");
  const found = candidates.find((path) => existsSync(path));
  if (!found) throw new Error(`no vellox binary; build it first (looked at ${candidates.join(", ")})`);
  return found;
}

/** The `open_port` arguments besides the port's name, for 115200 baud 8N1 without flow control. */
export const SETTINGS_8N1 = {
  baudRate: 115200,
  dataBits: 8,
  parity: "none",
  stopBits: 1,
  flowControl: "none",
} as const;

export interface StartOptions {
  /** Device paths listed by list_ports as extra ports (VELLOX_EXTRA_PORTS). */
  extraPorts?: string[];
  /** A home folder to reuse (its vault and files stay); a fresh temporary one by default. */
  home?: string;
  /** More environment for the program. */
  env?: Record<string, string>;
  /** A fixed port; any free port by default. */
  port?: number;
  /** The program file to run (a scratch copy an update may replace); `velloxBinary()` by default. */
  binary?: string;
}

export interface Vellox {
  /** The printed address, token included: open it in the browser. */
  url: string;
  origin: string;
  port: number;
  token: string;
  home: string;
  process: ChildProcessWithoutNullStreams;
  /** Everything the program wrote on standard error so far. */
  stderr(): string;
  /** Ends the program (SIGTERM, then SIGKILL after 5 s) and removes a home folder made here. */
  stop(): Promise<void>;
}

export async function startVellox(options: StartOptions = {}): Promise<Vellox> {
  const ownHome = options.home === undefined;
  const home = options.home ?? mkdtempSync(join(tmpdir(), "vellox-e2e-"));
  const args = ["--serve", "--port", String(options.port ?? 0)];
  const env: Record<string, string> = {
    ...(process.env as Record<string, string>),
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    VELLOX_EXTRA_PORTS: (options.extraPorts ?? []).join(":"),
    ...options.env,
  };
  const child = spawn(options.binary ?? velloxBinary(), args, { env, stdio: ["pipe", "pipe", "pipe"] });
  let errors = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text: string) => {
    errors += text;
  });

  const url = await new Promise<string>((resolveUrl, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`vellox printed no address in 20 s:\n${errors}`)), 20_000);
    lines.once("line", (line) => {
      clearTimeout(timer);
      resolveUrl(line.trim());
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`vellox ended with ${String(code)} before printing its address:\n${errors}`));
    });
  });
  const match = /^http:\/\/127\.0\.0\.1:(\d+)\/\?token=([A-Za-z0-9_-]{32,})$/.exec(url);
  if (!match) throw new Error(`unexpected first line: ${url}`);
  const port = Number(match[1]);

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise<void>((done) => child.once("exit", () => done()));
      child.kill("SIGTERM");
      const killer = setTimeout(() => child.kill("SIGKILL"), 5000);
      await ended;
      clearTimeout(killer);
    }
    if (ownHome) rmSync(home, { recursive: true, force: true });
  };
  return {
    url,
    origin: `http://127.0.0.1:${port}`,
    port,
    token: match[2],
    home,
    process: child,
    stderr: () => errors,
    stop,
  };
}
