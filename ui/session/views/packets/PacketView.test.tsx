// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RawChunk } from "../../store/sessionTypes";
import { chunk, texts, useViewRoot } from "../byteViewTestKit";
import { DEFAULT_PACKET_CONFIG, type PacketConfig, type PacketType } from "./packetConfig";
import { CONFIG_SETTLE_MS, PacketView, type PacketViewProps } from "./PacketView";

const view = useViewRoot();

const typeA: PacketType = {
  id: "a",
  name: "Telemetry",
  color: "#38bdf8",
  matchOffset: 0,
  matchValue: "2E",
  fields: [{ id: "f", name: "temp", offset: 1, length: 2, type: "int16_le" }],
};
const config = (change: Partial<PacketConfig> = {}): PacketConfig => ({ ...DEFAULT_PACKET_CONFIG, ...change });

function render(chunks: readonly RawChunk[], extra: Partial<PacketViewProps> = {}) {
  view.render(
    <PacketView chunks={chunks} config={config()} onConfigChange={() => {}} autoScroll isHistorical={false} onAutoScrollChange={() => {}} {...extra} />,
  );
}

const status = () => view.container.querySelector('[data-testid="packet-status"]')?.textContent;
const cards = () => [...view.container.querySelectorAll<HTMLElement>('[data-testid="packet-card"]')];


describe("PacketView", () => {
  it("draws typed cards with their header, dump and fields", () => {
    const ts = new Date(2026, 0, 2, 3, 4, 5, 6).getTime();
    render([chunk("2E FF FF", ts), chunk("01 02", ts + 50, "tx")], { config: config({ types: [typeA] }) });
    expect(status()).toBe("2 frames · 1/2 matched · gap mode");
    const [typed, unmatched] = cards();
    expect(texts(typed, ".vx-packet-head > *")).toEqual(["RX", "Telemetry", "·", "03:04:05.006", "·", "3B", "·", "1 field"]);
    expect(typed.style.getPropertyValue("--vx-packet-color")).toBe("#38bdf8");
    expect(texts(typed, ".vx-packet-field")).toEqual(["temp=-1"]);
    expect(texts(typed, ".vx-packet-dump-row > span")).toEqual([`2E FF FF${" ".repeat(40)}`, `.··${" ".repeat(13)}`]);
    expect(unmatched.querySelector("i")?.textContent).toBe("unmatched");
    expect(unmatched.style.getPropertyValue("--vx-packet-color")).toBe("#6b7280");
  });

  it("puts offsets before the rows of frames longer than 16 bytes", () => {
    render([chunk(Array.from({ length: 17 }, () => "41").join(" "))]);
    expect(texts(cards()[0], ".vx-packet-dump-row > span:first-child").map((t) => t?.slice(0, 8))).toEqual(["0000  41", "0010  41"]);
  });

  it.each<[string, RawChunk[], Partial<PacketConfig>, string, string]>([
    ["no chunks", [], {}, "No data yet — frames will appear as bytes arrive.", "Waiting for data…"],
    [
      "chunks but no frames",
      [chunk("01 02")],
      { mode: "delimiter", startByte: "zz" },
      "No frames — adjust frame mode settings.",
      "No frames matched — try adjusting the frame mode or delimiter settings.",
    ],
  ])("explains an empty list: %s", (_, chunks, change, statusText, listText) => {
    render(chunks, { config: config(change) });
    expect(status()).toBe(statusText);
    expect(texts(view.container, ".vx-bytes-empty > div")).toEqual([listText]);
  });

  it("shows the historical texts for a recording without bytes", () => {
    render([], { isHistorical: true });
    expect(texts(view.container, ".vx-bytes-empty > div")).toEqual([
      "Packet Decoder is only available on live sessions.",
      "Historical logs were recorded as text. Switch to Console to view.",
    ]);
  });

  describe("settling of configuration changes", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("decodes with a changed configuration only once it held still", () => {
      const chunks = [chunk("01 02 03 04 05 06 07 08 09 0A")];
      render(chunks, { config: config({ mode: "fixed", frameLength: 4 }) });
      expect(status()).toBe("3 frames · no types defined · fixed mode");
      render(chunks, { config: config({ mode: "fixed", frameLength: 5 }) });
      act(() => vi.advanceTimersByTime(CONFIG_SETTLE_MS - 1));
      render(chunks, { config: config({ mode: "fixed", frameLength: 2 }) });
      act(() => vi.advanceTimersByTime(CONFIG_SETTLE_MS - 1));
      expect(status()).toBe("3 frames · no types defined · fixed mode");
      act(() => vi.advanceTimersByTime(1));
      expect(status()).toBe("5 frames · no types defined · fixed mode");
    });
  });
});
