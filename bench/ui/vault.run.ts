// Runs the vault browser benchmark of vault.html in headless Chromium and prints its figures beside
// the goals (reported, never asserted): the tree of 10,000 sessions in 100 folders painted after
// `get_vault_tree`, and again after a "vault-changed" refresh (from the moment the refresh asks for the
// tree, after its 300 ms quiet period), and the context menu of a row painted after a right click
// with that tree shown. The stand-in for the native side serialises each answer before the clock
// starts; that time is printed as answerSerialise. Baseline: a vault of 10 sessions in one folder,
// same run.
//
//   cd ui && npx vitest run --config vitest.bench.config.ts ../bench/ui/vault.run.ts

import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import type { Server } from "node:http";
import type { AddressInfo } from "node:net";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { serve } from "./staticServer";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const uiDir = fileURLToPath(new URL("../../ui", import.meta.url));
const RUNS = Number(process.env.VELLOX_BENCH_RUNS ?? 7);

let outDir = "";
let server: Server;
let browser: Browser;
let page: Page;


beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), "vellox-bench-"));
  const built = spawnSync(join(uiDir, "node_modules/.bin/vite"), ["build", "--config", "vite.bench.config.ts"], {
    cwd: uiDir,
    env: { ...process.env, NODE_ENV: "production", VELLOX_BENCH_OUT: outDir },
    encoding: "utf8",
  });
  if (built.status !== 0) throw new Error(`bench page build failed:\n${built.stdout}\n${built.stderr}`);
  server = await serve(outDir);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update", "--no-first-run"],
  });
  page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
  page.on("pageerror", (error) => console.error("[bench page]", error));
  const { port } = server.address() as AddressInfo;
  await page.goto(`http://127.0.0.1:${port}/vault.html`);
  await page.waitForFunction(() => "velloxVaultBench" in window);
});

afterAll(async () => {
  await browser?.close();
  server?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

describe("vault browser benchmark", () => {
  it(`paints 10,000 sessions in 100 folders after get_vault_tree and after vault-changed (goal: 200 ms each), ${RUNS} runs`, async () => {
    await page.evaluate(() => window.velloxVaultBench.run(1, 10, 2));
    const baseline = await page.evaluate((runs) => window.velloxVaultBench.run(1, 10, runs), RUNS);
    const large = await page.evaluate((runs) => window.velloxVaultBench.run(100, 100, runs), RUNS);
    console.log(
      `\n[bench] vault browser (median, range in ms; load average ${loadavg()[0]?.toFixed(1)})\n` +
        JSON.stringify({ baseline, large, goalMs: 200 }, null, 2),
    );
    expect(large.sessions).toBe(10_000);
  });
});
