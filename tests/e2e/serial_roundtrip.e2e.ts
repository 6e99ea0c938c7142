// A pseudo-terminal as a serial port through the whole chain: list_ports, open_port and send_data
// through the bindings' transport in the browser, the device's answer back as "serial-data" events.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { installTransport, type TransportWindow } from "./support/transportInPage";
import { SETTINGS_8N1, startVellox, type Vellox } from "./support/vellox";

interface TransportGlobal extends TransportWindow {
  __received: string[];
}

describe("serial port through the bridge", () => {
  let pty: PtyPair;
  let vellox: Vellox;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    pty = await openPtyPair();
    vellox = await startVellox({ extraPorts: [pty.device] });
    browser = await launchBrowser();
    ({ page } = await openPage(browser, vellox.url));
    await installTransport(page);
  });

  afterAll(async () => {
    await browser?.close();
    await vellox?.stop();
    await pty?.close();
  });

  it("lists, opens, sends to and hears from a pseudo-terminal", async () => {
    const device = pty.device;
    const ports = await page.evaluate(async ({ device, settings }) => {
      const w = window as unknown as TransportGlobal;
      const t = w.__velloxTransport;
      w.__received = [];
      await t.listen("serial-data", t.receivedChunk, (event) => {
        if (event.payload.port === device) w.__received.push(event.payload.data);
      });
      const listed = await t.invoke("list_ports", {}, t.portList);
      await t.invoke("open_port", { portName: device, ...settings }, t.none);
      await t.invoke("send_data", { portName: device, data: "ping\r\n" }, t.none);
      return listed.map((port) => port.name);
    }, { device, settings: SETTINGS_8N1 });
    expect(ports).toContain(device);

    const sent = await pty.readUntil((bytes) => bytes.toString("latin1").includes("ping\r\n"));
    expect(sent.toString("latin1")).toContain("ping\r\n");

    await pty.write("pong\n");
    await page.waitForFunction(() => (window as unknown as TransportGlobal).__received.join("").includes("pong\n"));

    const closed = await page.evaluate(
      (device) => {
        const t = (window as unknown as TransportGlobal).__velloxTransport;
        return t.invoke("close_port", { portName: device }, t.none);
      },
      device,
    );
    expect(closed).toBeNull();
  });
});
