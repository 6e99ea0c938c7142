// @vitest-environment jsdom
// The byte views inside the session pane: the mode switches that offer them, and the packet
// settings that the pane holds and stores for every session it shows.
import { act } from "react";
import { describe, expect, it } from "vitest";
import { historicalRecord, newLiveRecord } from "../store/sessionStore";
import type { RawChunk, SessionRecord } from "../store/sessionTypes";
import { buttonByText, chunk, texts, typeInto } from "../views/byteViewTestKit";
import { PACKET_CONFIG_SETTING, type PacketConfig } from "../views/packets/packetConfig";
import { usePaneKit } from "./paneTestKit";

const view = usePaneKit();

function liveSession(port: string, chunks: RawChunk[]): SessionRecord {
  const record = newLiveRecord(port, { baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" }, 0);
  record.rawChunks.push(...chunks);
  return { ...record, chunkCount: chunks.length, _v: 1 };
}

const renderPane = (session: SessionRecord) => view.show(session);

const click = (label: string, root: ParentNode = view.container) => act(() => buttonByText(root, label).click());
const status = () => view.container.querySelector('[data-testid="packet-status"]')?.textContent;
const field = (label: string) => view.container.querySelector<HTMLInputElement>(`[aria-label="${label}"]`)!;
const stored = () => JSON.parse(localStorage.getItem(PACKET_CONFIG_SETTING.key) ?? "null") as PacketConfig;
const request = [chunk("01 03 00 00 00 0A C5 CD", 0, "tx")];

describe("byte views in the session pane", () => {
  it.each([
    ["Hex", "hex-view", "0000  01 03 00 00 00 0A C5 CD"],
    ["Modbus", "modbus-view", "Read Holding Registers"],
    ["Packets", "packet-view", "1 frame · no types defined · gap mode"],
  ])("draws the %s mode from the session's raw chunks", (label, testId, shown) => {
    renderPane(liveSession("/dev/ttyA", request));
    click(label);
    const drawn = view.container.querySelector(`[data-testid="${testId}"]`);
    expect(drawn?.textContent).toContain(shown);
  });

  it("offers the byte views in both halves of the split view", () => {
    renderPane(liveSession("/dev/ttyA", request));
    click("⊟ Split");
    const top = view.container.querySelector<HTMLElement>('[data-testid="pane-half-top"]')!;
    const bottom = view.container.querySelector<HTMLElement>('[data-testid="pane-half-bottom"]')!;
    click("Hex", top);
    click("Modbus", bottom);
    expect(top.querySelector('[data-testid="hex-view"]')).not.toBeNull();
    expect(bottom.querySelector('[data-testid="modbus-view"]')?.textContent).toContain("9600 baud");
  });

  it("frames a reopened recording at 0 baud and says so when it has no raw chunks", () => {
    renderPane(historicalRecord("Inbox/run", "run", [], request, 0));
    click("Modbus");
    expect(view.container.textContent).toContain("0 baud");
    expect(view.container.textContent).toContain("Read Holding Registers");
    renderPane(historicalRecord("Inbox/run 2", "run 2", [], [], 0));
    expect(view.container.textContent).toContain("Modbus RTU decoder is only available on live sessions.");
  });
});

describe("packet settings held by the pane", () => {
  it.each([
    ["not JSON", "{types:"],
    ["a list", "[1, 2]"],
    ["wrong kinds", JSON.stringify({ mode: 7, gapMs: "ten", types: "none", startByte: null })],
    ["types of wrong kinds", JSON.stringify({ types: [3, null, { name: 5, fields: "x", matchOffset: "1" }] })],
  ])("falls back without failing when the stored settings are %s", (_, text) => {
    localStorage.setItem(PACKET_CONFIG_SETTING.key, text);
    renderPane(liveSession("/dev/ttyA", [chunk("2E 01")]));
    click("Packets");
    expect(status()).toMatch(/^1 frame · .* · gap mode$/);
  });

  it("reads an older stored form with top-level fields as one catch-all type", () => {
    localStorage.setItem(PACKET_CONFIG_SETTING.key, JSON.stringify({ gapMs: 10, fields: [{ id: "x", name: "cmd", offset: 0, length: 1, type: "uint8" }] }));
    renderPane(liveSession("/dev/ttyA", [chunk("2E 01")]));
    click("Packets");
    expect(status()).toBe("1 frame · 1/1 matched · gap mode");
    expect(texts(view.container, ".vx-packet-field")).toEqual(["cmd=46"]);
  });

  it("stores every edit at once and keeps the settings when the pane shows another session", () => {
    renderPane(liveSession("/dev/ttyA", [chunk("2E 01")]));
    click("Packets");
    click("⚙ Configure");
    click("Fixed");
    expect(stored().mode).toBe("fixed");
    typeInto(field("Frame length"), "0");
    expect(stored().frameLength).toBe(1);
    click("+ Add packet type");
    expect(stored().types.map((t) => [t.name, t.color, t.matchOffset, t.matchValue])).toEqual([["Type 1", "#4ade80", -1, ""]]);
    localStorage.clear();
    renderPane(liveSession("/dev/ttyB", [chunk("2E 01")]));
    click("⚙ Configure");
    expect(view.container.querySelector(".vx-packet-configure")).not.toBeNull();
    expect(field("Frame length").value).toBe("1");
  });
});
