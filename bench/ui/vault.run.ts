// Runs the vault browser benchmark of vault.html in headless Chromium and prints its figures beside
// the goals (reported, never asserted): the tree of 10,000 sessions in 100 folders painted after
// `get_vault_tree`, and again after a "vault-changed" refresh (from the moment the refresh asks for the
// tree, after its 300 ms quiet period), and the context menu of a row painted after a right click
// with that tree shown. The stand-in for the native side serialises each answer before the clock
// starts; that time is printed as answerSerialise. Baseline: a vault of 10 sessions in one folder,
// same run.
//
//   cd ui && npx vitest run --config vitest.bench.config.ts ../bench/ui/vault.run.ts

import { loadavg } from "node:os";
import type { Page } from "playwright-core";
import { openBenchPage } from "./benchPage";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const RUNS = Number(process.env.VELLOX_BENCH_RUNS ?? 7);

let page: Page;
let closePage: () => Promise<void> = async () => undefined;

beforeAll(async () => {
  ({ page, close: closePage } = await openBenchPage({ html: "vault.html", ready: "velloxVaultBench", viewport: { width: 1100, height: 800 } }));
});

afterAll(async () => {
  await closePage();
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
