// The scripting API settings move and stop the real WebSocket server; the status bar counts the
// scripts connected to it.
import { connect as connectTcp, createServer, type Server } from "node:net";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { launchBrowser, openPage } from "./support/browser";
import { startVellox, type Vellox } from "./support/vellox";

/** A port nobody listens on right now. */
async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as { port: number };
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return port;
}

/** Opens a client on `port`; resolves with it once connected, rejects when refused. */
function connect(port: number): Promise<WebSocket> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://127.0.0.1:${port}`);
    socket.once("open", () => resolve(socket));
    socket.once("error", reject);
  });
}

describe("scripting API settings", () => {
  let vellox: Vellox;
  let browser: Browser;
  let page: Page;
  const clients: WebSocket[] = [];

  const section = () => page.getByRole("region", { name: "Scripting API" });
  async function applyPort(port: number): Promise<void> {
    await section().getByLabel("Port").fill(String(port));
    await section().getByRole("button", { name: "Apply" }).click();
    await expect.poll(() => section().getByTestId("ws-address").textContent()).toBe(`ws://127.0.0.1:${port}`);
  }

  beforeAll(async () => {
    vellox = await startVellox();
    browser = await launchBrowser();
    ({ page } = await openPage(browser, vellox.url));
    await page.getByTitle("Settings").click();
  });

  afterAll(async () => {
    for (const client of clients) client.terminate();
    await browser?.close();
    await vellox?.stop();
  });

  it("moves the server to an applied port, where a script connects and is counted", async () => {
    expect(await section().getByRole("button", { name: "Enabled" }).getAttribute("aria-pressed")).toBe("true");
    const port = await freePort();
    await applyPort(port);
    await expect.poll(() => page.evaluate(() => localStorage.getItem("serial_ws_port"))).toBe(String(port));

    clients.push(await connectWhenListening(port));
    await page.getByText("⬡ 1 script", { exact: true }).waitFor();
    expect(await section().getByText("1 connected").isVisible()).toBe(true);
    clients.push(await connect(port));
    await page.getByText("⬡ 2 scripts", { exact: true }).waitFor();
  });

  it("ignores a port below the allowed range", async () => {
    const before = await section().getByTestId("ws-address").textContent();
    await section().getByLabel("Port").fill("80");
    await section().getByRole("button", { name: "Apply" }).click();
    await page.waitForTimeout(300);
    expect(await section().getByTestId("ws-address").textContent()).toBe(before);
  });

  it("stops listening on Disabled and remembers it", async () => {
    const port = Number((await section().getByTestId("ws-address").textContent())?.split(":").pop());
    await section().getByRole("button", { name: "Disabled" }).click();
    await section().getByRole("button", { name: "Apply" }).waitFor({ state: "detached" });
    expect(await page.evaluate(() => localStorage.getItem("serial_ws_enabled"))).toBe("false");
    await expect(connect(port)).rejects.toThrow();
    await section().getByRole("button", { name: "Enabled" }).click();
    clients.push(await connectWhenListening(port));
  });

  it("shows the bind error when the applied port is taken", async () => {
    const taken: Server = createServer();
    await new Promise<void>((resolve) => taken.listen(0, "127.0.0.1", resolve));
    const port = (taken.address() as { port: number }).port;
    try {
      await applyPort(port);
      const error = section().getByTestId("ws-error");
      await error.waitFor({ timeout: 10_000 });
      expect((await error.textContent())?.length).toBeGreaterThan(0);
    } finally {
      await new Promise<void>((resolve) => taken.close(() => resolve()));
    }
  });
});

describe("scripting API settings after a launch whose port is taken", () => {
  let holder: Server | undefined;
  let vellox: Vellox;
  let browser: Browser;

  beforeAll(async () => {
    holder = await holdOrFindHeld(7825);
    vellox = await startVellox();
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await vellox?.stop();
    if (holder) await new Promise<void>((resolve) => holder?.close(() => resolve()));
  });

  it("shows the failure that went out before the page listened, and keeps the chosen state", async () => {
    await expect.poll(() => vellox.stderr()).toContain("[ws] failed to bind on port 7825: Address already in use");
    const { page } = await openPage(browser, vellox.url);
    await page.getByTitle("Settings").click();
    const section = page.getByRole("region", { name: "Scripting API" });
    const error = section.getByTestId("ws-error");
    await error.waitFor({ timeout: 15_000 });
    expect(await error.textContent()).toBe("Address already in use");
    expect(await section.getByRole("button", { name: "Enabled" }).getAttribute("aria-pressed")).toBe("true");
    expect(await section.getByTestId("ws-address").textContent()).toBe("ws://127.0.0.1:7825");
  });
});

/**
 * Makes sure another program listens on `port`: listens there, or finds a listener already there.
 * Gives the listener made here, to be closed by the caller.
 */
async function holdOrFindHeld(port: number): Promise<Server | undefined> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const server = createServer();
    const held = await new Promise<boolean>((resolve) => {
      server.once("error", () => resolve(false));
      server.listen(port, "127.0.0.1", () => resolve(true));
    });
    if (held) return server;
    const listening = await new Promise<boolean>((resolve) => {
      const probe = connectTcp(port, "127.0.0.1", () => {
        probe.destroy();
        resolve(true);
      });
      probe.once("error", () => resolve(false));
    });
    if (listening) return undefined;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`port ${port} is neither free nor listened on`);
}

/** The server binds after `set_ws_port` answers: retry briefly until it listens. */
async function connectWhenListening(port: number): Promise<WebSocket> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await connect(port);
    } catch (failure) {
      if (attempt >= 40) throw failure;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}
