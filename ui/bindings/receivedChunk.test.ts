// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { mustDecode } from "./decode";
import { receivedChunk } from "./receivedChunk";
import type { ReceivedChunk } from "./records";
import { listen } from "./transport";

const R = "\uFFFD";
const base64Of = (bytes: number[]) => Buffer.from(bytes).toString("base64");
const bytesOf = (text: string) => [...Buffer.from(text, "latin1")];
/** Where the native side numbered the chunk. */
const M = { seq: 4, line: null, recording: 0 };
const hexOf = (bytes: number[]) => bytes.map((b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");

// Chunks as the native side decodes them: each ill-formed sequence is one U+FFFD, a byte order mark is kept.
const chunks: [string, number[], string][] = [
  ["no bytes", [], ""],
  ["text with controls", bytesOf("hi\r\n\x1b[0m"), "hi\r\n\x1b[0m"],
  ["a two-byte character", [0xc3, 0xa9], "é"],
  ["a four-byte character", [0xf0, 0x9f, 0x98, 0x80], "😀"],
  ["a byte order mark", [0xef, 0xbb, 0xbf, 0x41], "\uFEFFA"],
  ["a lone FF", [0xff], R],
  ["a lead byte cut off at the end", [0x61, 0xc3], "a" + R],
  ["a four-byte character cut off", [0xf0, 0x9f, 0x98], R],
  ["an overlong form", [0xe0, 0x80, 0x80], R + R + R],
  ["an encoded surrogate", [0xed, 0xa0, 0x80], R + R + R],
  ["a code point above U+10FFFF", [0xf4, 0x90, 0x80, 0x80], R + R + R + R],
  ["a zero byte", [0x00], "\u0000"],
];

describe("receivedChunk", () => {
  it.each(chunks)("reads %s from the bytes form as the native side decodes it", (_, bytes, data) => {
    const chunk = mustDecode(receivedChunk, { port: "COM1", base64: base64Of(bytes), ts: 7, ...M });
    expect(chunk.bytes).toBeInstanceOf(Uint8Array);
    expect({ ...chunk, bytes: [...chunk.bytes] }).toEqual({ port: "COM1", data, bytes, ts: 7, ...M });
  });

  it("gives the same chunk for the record and the bytes form, every byte value included", () => {
    const bytes = Array.from({ length: 256 }, (_, b) => b);
    const fromBytes = mustDecode(receivedChunk, { port: "P", base64: base64Of(bytes), ts: 1, ...M });
    const fromRecord = mustDecode(receivedChunk, { port: "P", data: fromBytes.data, hex: hexOf(bytes), ts: 1, ...M });
    expect([...fromRecord.bytes]).toEqual(bytes);
    expect(fromRecord).toEqual(fromBytes);
  });

  it.each<[string, unknown, string]>([
    ["bytes that are not base64", { port: "P", base64: "Zg=", ts: 1, ...M }, "base64 is not base64 text"],
    ["hex text the native side never sends", { port: "P", data: "", hex: "4G", ts: 1, ...M }, "hex: not a hex pair at character 1"],
    ["no payload", null, "it is null, not a received chunk"],
    ["the bytes form without its port", { base64: "", ts: 1 }, "port is missing"],
    ["the record without its hex text", { port: "P", data: "", ts: 1 }, "hex is missing"],
    ["a time that is a text", { port: "P", base64: "", ts: "1" }, "ts is a text, not a number"],
  ])("refuses %s", (_, payload, reason) => {
    expect(receivedChunk.decode(payload)).toEqual({ ok: false, reason });
  });
});

describe("serial-data listeners", () => {
  it("all get the one chunk made of each event, in order", async () => {
    const page = window as unknown as {
      webkit?: { messageHandlers: { ipc: { postMessage: (message: string) => void } } };
      __velloxReceive?: (message: string) => void;
    };
    page.webkit = {
      messageHandlers: {
        ipc: {
          postMessage(message) {
            const { id } = JSON.parse(message) as { id: number };
            queueMicrotask(() => page.__velloxReceive!(JSON.stringify({ kind: "reply", id, ok: true, value: null })));
          },
        },
      },
    };
    const first: ReceivedChunk[] = [];
    const second: ReceivedChunk[] = [];
    await listen("serial-data", receivedChunk, (e) => first.push(e.payload));
    await listen("serial-data", receivedChunk, (e) => second.push(e.payload));

    const events = [
      { event: "serial-data", payload: { port: "A", base64: base64Of(bytesOf("ok\n")), ts: 1, ...M } },
      { event: "serial-data", payload: { port: "B", base64: base64Of([0xff]), ts: 2, ...M } },
    ];
    page.__velloxReceive!(JSON.stringify({ kind: "events", events }));

    expect(first.map((c) => [c.port, c.data, [...c.bytes], c.ts])).toEqual([
      ["A", "ok\n", bytesOf("ok\n"), 1],
      ["B", R, [0xff], 2],
    ]);
    expect(second).toHaveLength(2);
    second.forEach((chunk, i) => expect(chunk).toBe(first[i]));
  });
});
