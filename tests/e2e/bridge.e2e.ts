// The browser bridge end to end: the real program, the built user interface in Chromium, calls
// and events through the bindings' transport, and the bridge's refusals.
import { request as httpRequest } from "node:http";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { installTransport, type TransportWindow } from "./support/transportInPage";
import { startVellox, type Vellox } from "./support/vellox";

interface RawResponse {
  status: number;
  body: string;
}

/** One request with exactly the headers given (node's fetch would not let a test set Host). */
function raw(
  vellox: Vellox,
  method: string,
  path: string,
  headers: Record<string, string>,
  body = "",
): Promise<RawResponse> {
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      { host: "127.0.0.1", port: vellox.port, method, path, headers: { Host: `127.0.0.1:${vellox.port}`, ...headers } },
      (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (chunk: string) => (text += chunk));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, body: text }));
      },
    );
    req.on("upgrade", (res, socket) => {
      socket.destroy();
      resolve({ status: res.statusCode ?? 0, body: "" });
    });
    req.on("error", reject);
    req.end(body);
  });
}

describe("browser bridge", () => {
  let vellox: Vellox;
  let browser: Browser;
  let page: Page;
  let pageErrors: string[];

  beforeAll(async () => {
    vellox = await startVellox();
    browser = await launchBrowser();
    ({ page, errors: pageErrors } = await openPage(browser, vellox.url));
    await page.waitForFunction(() => (document.getElementById("root")?.childElementCount ?? 0) > 0);
    await installTransport(page);
  });

  afterAll(async () => {
    await browser?.close();
    await vellox?.stop();
  });

  it("serves the start page that mounts the interface", async () => {
    expect(await page.locator("#root").count()).toBe(1);
    expect(pageErrors).toEqual([]);
  });

  it("answers calls through the transport and delivers events to listeners", async () => {
    const result = await page.evaluate(async () => {
      const { invoke, listen, text, anything } = (window as unknown as TransportWindow).__velloxTransport;
      const version = await invoke("plugin:app|version", {}, text);
      const received = new Promise<unknown>((resolve) => {
        void listen("e2e-ping", anything, (event) => resolve(event.payload));
      });
      // Give the subscription its round trip before the event is sent.
      await new Promise((resolve) => setTimeout(resolve, 200));
      await invoke("plugin:event|emit", { event: "e2e-ping", payload: { n: 1, text: "<b>x</b>" } }, anything);
      const payload = await received;
      const notFound = await invoke("List_ports", {}, anything).catch((error: unknown) => error);
      const badArgs = await invoke("plugin:path|join", { paths: "x" }, text).catch((error: unknown) => error);
      return { version, payload, notFound, badArgs };
    });
    expect(result).toEqual({
      version: "1.0.5",
      payload: { n: 1, text: "<b>x</b>" },
      notFound: "Command List_ports not found",
      badArgs: 'invalid args `paths` for command `join`: invalid type: string "x", expected a sequence',
    });
  });

  it("refuses facility calls from a window outside the access list", async () => {
    const response = await raw(vellox, "POST", "/ipc/plugin:event%7Clisten", {
      "X-Vellox-Token": vellox.token,
      "X-Vellox-Window": "Main",
      "Content-Type": "application/json",
    }, JSON.stringify({ event: "x" }));
    expect(response).toEqual({ status: 400, body: JSON.stringify("Command plugin:event|listen not allowed by ACL") });
  });

  it.each<[string, string, string, Record<string, string>, number]>([
    ["call without the token", "POST", "/ipc/plugin:app%7Cversion", {}, 401],
    ["call with a wrong token", "POST", "/ipc/plugin:app%7Cversion", { "X-Vellox-Token": "x".repeat(43) }, 401],
    ["call from a foreign origin", "POST", "/ipc/plugin:app%7Cversion", { Origin: "http://evil.example" }, 403],
    ["call with a foreign host", "POST", "/ipc/plugin:app%7Cversion", { Host: "evil.example" }, 403],
    ["call with a rebound host name", "POST", "/ipc/plugin:app%7Cversion", { Host: "attacker.example:1" }, 403],
    ["asset with a foreign host", "GET", "/", { Host: "evil.example" }, 403],
  ])("refuses a %s", async (_name, method, path, headers, status) => {
    const withToken = "X-Vellox-Token" in headers || status === 401 ? headers : { "X-Vellox-Token": vellox.token, ...headers };
    const response = await raw(vellox, method, path, withToken);
    expect(response.status).toBe(status);
  });

  it.each<[string, string, number]>([
    ["without the token", "/events?window=main", 401],
    ["with a foreign origin", "/events?window=main&token=TOKEN&origin=x", 403],
  ])("refuses an event socket %s", async (name, path, status) => {
    const headers: Record<string, string> = {
      Connection: "Upgrade",
      Upgrade: "websocket",
      "Sec-WebSocket-Version": "13",
      "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==",
    };
    if (name.includes("origin")) headers.Origin = "http://evil.example";
    const response = await raw(vellox, "GET", path.replace("TOKEN", vellox.token), headers);
    expect(response.status).toBe(status);
  });

  it("serves assets without the token, by the path mapping", async () => {
    const start = await raw(vellox, "GET", "/no/such/page", {});
    expect(start.status).toBe(200);
    expect(start.body).toContain('<div id="root">');
  });
});
