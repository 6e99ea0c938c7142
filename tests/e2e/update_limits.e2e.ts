// The updater against a hostile or broken update server: a manifest and programs far larger than any
// real one. The program runs from a scratch copy, so whatever it writes beside itself is seen, and
// its peak resident memory is read from the system after each case.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type FillerRoute, type HttpsServer, startHttpsServer } from "./support/httpsServer";
import { peakResidentKiB } from "./support/processStats";
import { call } from "./support/rawHttp";
import { startVellox, velloxBinary, type Vellox } from "./support/vellox";

const MiB = 1024 * 1024;
const GiB = 1024 * MiB;
// Far below any of the replies: the program holds pieces of them, never the whole.
const PEAK_GROWTH_LIMIT_KIB = 64 * 1024;

/** The text of a refused call; fails on an answer that is not a refusal. */
function refusal(answer: { status: number; body: string }): string {
  expect(answer.status, answer.body).toBe(400);
  return JSON.parse(answer.body) as string;
}

describe("updater limits", () => {
  let server: HttpsServer;
  let scratch: string;
  let program: string;
  let vellox: Vellox;
  let signature: string;

  /** Offers 99.0.0 at /program, signed for other bytes than any served there. */
  function offer(): void {
    server.set("/latest.json", {
      body: JSON.stringify({
        version: "99.0.0",
        platforms: { "linux-x86_64": { url: server.url("/program"), signature } },
      }),
    });
  }

  beforeAll(async () => {
    server = await startHttpsServer();
    scratch = mkdtempSync(join(tmpdir(), "vellox-update-limits-"));
    program = join(scratch, "vellox");
    copyFileSync(velloxBinary(), program);
    chmodSync(program, 0o755);
    execFileSync("minisign", ["-G", "-W", "-p", "k.pub", "-s", "k.sec"], { cwd: scratch, stdio: "ignore" });
    writeFileSync(join(scratch, "other"), "other bytes");
    execFileSync("minisign", ["-S", "-s", "k.sec", "-m", "other", "-x", "other.minisig"], { cwd: scratch, stdio: "ignore" });
    signature = readFileSync(join(scratch, "other.minisig")).toString("base64");
    vellox = await startVellox({
      binary: program,
      env: {
        // Freed memory goes back at once instead of into the sanitizer's quarantine.
        ASAN_OPTIONS: "quarantine_size_mb=1:detect_leaks=0",
        VELLOX_UPDATE_ENDPOINT: server.url("/latest.json"),
        VELLOX_UPDATE_PUBKEY: readFileSync(join(scratch, "k.pub")).toString("base64"),
        VELLOX_CA_BUNDLE: server.caFile,
      },
    });
  });

  afterAll(async () => {
    await vellox?.stop();
    await server?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  const besideProgram = () => readdirSync(scratch).filter((name) => name.startsWith(".vellox.update-"));

  it("refuses a manifest past its limit and keeps its memory", async () => {
    const pid = vellox.process.pid ?? 0;
    expect((await call(vellox, "plugin:app|version")).status).toBe(200);
    const idle = peakResidentKiB(pid);
    const cases: [string, FillerRoute][] = [
      ["a gigabyte, announced", { fillerBytes: GiB, announce: true }],
      ["a gigabyte, unannounced", { fillerBytes: GiB, announce: false }],
    ];
    for (const [name, route] of cases) {
      server.set("/latest.json", route);
      const answer = await call(vellox, "plugin:updater|check");
      expect(refusal(answer), name).toBe("update check failed: the update manifest is larger than 1 MiB");
      const grown = peakResidentKiB(pid) - idle;
      expect(grown, `${name}: the peak grew by ${grown} KiB`).toBeLessThan(PEAK_GROWTH_LIMIT_KIB);
    }
  }, 120_000);

  it("streams a large program to disk, refuses one past its limit, and keeps its memory", async () => {
    const pid = vellox.process.pid ?? 0;
    const original = readFileSync(program);
    offer();
    const idle = peakResidentKiB(pid);
    const cases: [string, FillerRoute, string][] = [
      [
        "two gigabytes, announced",
        { fillerBytes: 2 * GiB, announce: true },
        "update download failed: the update is larger than 512 MiB",
      ],
      [
        "two gigabytes, unannounced",
        { fillerBytes: 2 * GiB, announce: false },
        "update download failed: the update is larger than 512 MiB",
      ],
      [
        "256 MiB with a signature of other bytes",
        { fillerBytes: 256 * MiB, announce: false },
        "the update's signature does not match the downloaded file",
      ],
    ];
    for (const [name, route, text] of cases) {
      server.set("/program", route);
      const answer = await call(vellox, "plugin:updater|download_and_install", { onEvent: 1, version: "99.0.0" });
      expect(refusal(answer), name).toBe(text);
      const grown = peakResidentKiB(pid) - idle;
      expect(grown, `${name}: the peak grew by ${grown} KiB`).toBeLessThan(PEAK_GROWTH_LIMIT_KIB);
      expect(besideProgram(), name).toEqual([]);
    }
    expect(readFileSync(program).equals(original)).toBe(true);
  }, 300_000);
});
