// A pseudo-terminal as a serial port through the whole chain: list_ports, open_port and send_data
// through the bindings' transport in the browser, the device's answer back as "serial-data" events.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { installTransport } from "./support/transportInPage";
import { SETTINGS_8N1, startVellox, type Vellox } from "./support/vellox";

interface TransportGlobal {
  __velloxTransport: {
    invoke<T>(command: string, args?: object): Promise<T>;
    listen<T>(event: string, handler: (event: { event: string; payload: T }) => void): Promise<() => void>;
  };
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
      w.__received = [];
      await w.__velloxTransport.listen<{ port: string; data: string }>("serial-data", (event) => {
        if (event.payload.port === device) w.__received.push(event.payload.data);
      });
      const listed = await w.__velloxTransport.invoke<{ name: string }[]>("list_ports");
      await w.__velloxTransport.invoke("open_port", { portName: device, ...settings });
      await w.__velloxTransport.invoke("send_data", { portName: device, data: "ping\r\n" });
      return listed.map((port) => port.name);
    }, { device, settings: SETTINGS_8N1 });
    expect(ports).toContain(device);

    const sent = await pty.readUntil((bytes) => bytes.toString("latin1").includes("ping\r\n"));
    expect(sent.toString("latin1")).toContain("ping\r\n");

    await pty.write("pong\n");
    await page.waitForFunction(() => (window as unknown as TransportGlobal).__received.join("").includes("pong\n"));

    const closed = await page.evaluate(
      (device) => (window as unknown as TransportGlobal).__velloxTransport.invoke("close_port", { portName: device }),
      device,
    );
    expect(closed).toBeNull();
  });
});
