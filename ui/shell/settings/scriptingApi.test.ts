import { describe, expect, it } from "vitest";
import type { WsStatus } from "../../bindings/records";
import {
  bindErrorAtStart,
  connectedText,
  parseApplyPort,
  portToApplyAtStart,
  scriptCountText,
  stopAtStart,
  wsAddress,
} from "./scriptingApi";

describe("the port Apply takes", () => {
  it.each<[string, number | null]>([
    ["9000", 9000],
    ["9000.7", 9000],
    [" 9000abc", 9000],
    ["1024", 1024],
    ["65535", 65535],
    ["1023", null],
    ["80", null],
    ["65536", null],
    ["-9000", null],
    ["", null],
    ["port", null],
  ])("%j → %s", (text, port) => expect(parseApplyPort(text)).toBe(port));
});

describe("start-up with the stored choice", () => {
  it.each<[string, boolean, number, number, boolean, number | null]>([
    ["first start: only the status is asked", true, 7825, 7825, false, null],
    ["stored port differs: the server moves", true, 9000, 7825, false, 9000],
    ["disabled: stopped, never moved", false, 9000, 7825, true, null],
    ["disabled on the default port", false, 7825, 7825, true, null],
  ])("%s", (_name, enabled, applied, running, stops, moveTo) => {
    expect(stopAtStart(enabled)).toBe(stops);
    expect(portToApplyAtStart(enabled, applied, { client_count: 0, port: running })).toBe(moveTo);
  });
});

describe("a bind failure at launch, read from the status at start", () => {
  const failed = { bind_error: "Address already in use", client_count: 0, port: 7825 };
  it.each<[string, boolean, number, WsStatus, string | null]>([
    ["enabled on the port that failed: shown", true, 7825, failed, "Address already in use"],
    ["listening: nothing", true, 7825, { client_count: 0, port: 7825 }, null],
    ["stored port differs: the move reports its own outcome", true, 9000, failed, null],
    ["disabled: stopped, nothing shown", false, 7825, failed, null],
  ])("%s", (_name, enabled, applied, status, shown) => {
    expect(bindErrorAtStart(enabled, applied, status)).toBe(shown);
  });
});

describe("texts", () => {
  it.each<[number, string | null, string | null]>([
    [0, null, null],
    [1, "1 connected", "⬡ 1 script"],
    [3, "3 connected", "⬡ 3 scripts"],
  ])("%i clients", (count, section, statusBar) => {
    expect(connectedText(count)).toBe(section);
    expect(scriptCountText(count)).toBe(statusBar);
  });

  it("gives the loopback address of the applied port", () => expect(wsAddress(9000)).toBe("ws://127.0.0.1:9000"));
});
