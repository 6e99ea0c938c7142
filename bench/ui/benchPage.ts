// One bench page in headless Chromium: the bench pages are built with the UI's toolchain into a
// temporary folder, served on loopback, and the named page is opened once its harness is ready.

import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Page } from "playwright-core";
import { serve } from "./staticServer";

const uiDir = fileURLToPath(new URL("../../ui", import.meta.url));

/** Frames are not held to the display's rate, so a frame's length is the work it took. */
export const UNTHROTTLED_FRAMES = ["--disable-gpu-vsync", "--disable-frame-rate-limit"];

export interface BenchPageOptions {
  /** The built page, e.g. "console.html". */
  html: string;
  /** The global the page's harness sets once it is ready. */
  ready: string;
  /** Chromium switches beside the quiet-browser ones. */
  args?: string[];
  viewport?: { width: number; height: number };
}

export interface BenchPage {
  page: Page;
  close: () => Promise<void>;
}

export async function openBenchPage({ html, ready, args = [], viewport = { width: 1100, height: 720 } }: BenchPageOptions): Promise<BenchPage> {
  const outDir = mkdtempSync(join(tmpdir(), "vellox-bench-"));
  const removeOut = () => rmSync(outDir, { recursive: true, force: true });
  const built = spawnSync(join(uiDir, "node_modules/.bin/vite"), ["build", "--config", "vite.bench.config.ts"], {
    cwd: uiDir,
    env: { ...process.env, NODE_ENV: "production", VELLOX_BENCH_OUT: outDir },
    encoding: "utf8",
  });
  if (built.status !== 0) {
    removeOut();
    throw new Error(`bench page build failed:\n${built.stdout}\n${built.stderr}`);
  }
  const server = await serve(outDir);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", ...args],
  });
  const close = async () => {
    await browser.close();
    server.close();
    removeOut();
  };
  const page = await browser.newPage({ viewport });
  page.on("pageerror", (error) => console.error("[bench page]", error));
  const { port } = server.address() as AddressInfo;
  await page.goto(`http://127.0.0.1:${port}/${html}`);
  await page.waitForFunction((name) => name in window, ready);
  return { page, close };
}
