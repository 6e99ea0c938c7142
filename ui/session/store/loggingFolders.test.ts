import { describe, expect, it } from "vitest";
import {
  closeNeedsSaveQuestion,
  followMove,
  forgetSession,
  keysUnderPath,
  orphansToSettle,
  portRecordingInto,
  replaceInBoth,
  replaceLoggingFolder,
  sessionFolderPath,
  startRecording,
  stopRecording,
  withoutKey,
  type RecordingMaps,
} from "./loggingFolders";
import type { SessionStatus } from "./sessionTypes";

describe("replaceLoggingFolder", () => {
  it.each<[string, Record<string, string>, Record<string, string>]>([
    [
      "only the first matching entry",
      { COM3: "Auto Log/a", COM4: "Auto Log/a" },
      { COM3: "Inbox/a", COM4: "Auto Log/a" },
    ],
    ["other entries kept", { COM3: "Bench/x", COM4: "Auto Log/a" }, { COM3: "Bench/x", COM4: "Inbox/a" }],
    ["no match leaves the map", { COM3: "Bench/x" }, { COM3: "Bench/x" }],
  ])("%s", (_name, map, expected) => expect(replaceLoggingFolder(map, "Auto Log/a", "Inbox/a")).toEqual(expected));

  it("answers the same map when nothing matched", () => {
    const map = { COM3: "Bench/x" };
    expect(replaceLoggingFolder(map, "nope", "x")).toBe(map);
    expect(withoutKey(map, "COM9")).toBe(map);
  });
});

describe("followMove", () => {
  it("moves every folder at or under the moved one, and only those", () => {
    const map = { COM3: "Inbox/run", COM4: "Inbox/run/part", COM5: "Inbox/run 2", COM6: "Bench" };
    expect(followMove(map, "Inbox/run", "Archive/run")).toEqual({
      COM3: "Archive/run",
      COM4: "Archive/run/part",
      COM5: "Inbox/run 2",
      COM6: "Bench",
    });
    expect(followMove(map, "Elsewhere", "Moved")).toBe(map);
  });
});

describe("recording lookups", () => {
  const logging = { COM3: "Auto Log/2025-03-07_10-00_unnamed", COM4: "Inbox/run" };

  it.each<[string, SessionStatus, boolean]>([
    ["COM3", "connected", true],
    ["COM3", "waiting", true],
    ["COM3", "historical", false],
    ["COM4", "connected", false],
    ["COM5", "connected", false],
  ])("closing %s (%s) asks first: %s", (key, status, asks) =>
    expect(closeNeedsSaveQuestion(key, status, logging)).toBe(asks),
  );

  it.each<[string, SessionStatus, string | null]>([
    ["COM4", "connected", "Inbox/run"],
    ["COM5", "connected", null],
    ["Bench/s1", "historical", "Bench/s1"],
  ])("folder of %s (%s)", (key, status, folder) => expect(sessionFolderPath(key, status, logging)).toBe(folder));

  it("finds the port recording into a folder", () => {
    expect(portRecordingInto(logging, "Inbox/run")).toBe("COM4");
    expect(portRecordingInto(logging, "Inbox/other")).toBeNull();
  });

  it("a deletion takes the path and what lies under it, not a sibling sharing its prefix", () => {
    expect(keysUnderPath(["Bench", "Bench/s1", "Bench2/s", "COM3"], "Bench")).toEqual(["Bench", "Bench/s1"]);
  });
});

describe("both maps through a session's life", () => {
  it("keeps the last folder after a stop, re-targets each map on its own and forgets both at close", () => {
    let maps: RecordingMaps = { loggingFolders: {}, lastLoggingFolders: {} };
    maps = startRecording(maps, "COM3", "Auto Log/a");
    maps = startRecording(maps, "COM4", "Bench/b");
    maps = stopRecording(maps, "COM4");
    expect(maps).toEqual({
      loggingFolders: { COM3: "Auto Log/a" },
      lastLoggingFolders: { COM3: "Auto Log/a", COM4: "Bench/b" },
    });
    maps = replaceInBoth(maps, "Auto Log/a", "Inbox/a");
    maps = replaceInBoth(maps, "Bench/b", "Bench/c");
    expect(maps).toEqual({
      loggingFolders: { COM3: "Inbox/a" },
      lastLoggingFolders: { COM3: "Inbox/a", COM4: "Bench/c" },
    });
    maps = forgetSession(maps, "COM4");
    expect(maps).toEqual({ loggingFolders: { COM3: "Inbox/a" }, lastLoggingFolders: { COM3: "Inbox/a" } });
  });
});

describe("orphansToSettle", () => {
  it.each([
    ["nothing recording", ["Auto Log/a", "Auto Log/b"], {}, ["Auto Log/a", "Auto Log/b"]],
    ["one of them recorded by a port now", ["Auto Log/a", "Auto Log/b"], { COM3: "Auto Log/b" }, ["Auto Log/a"]],
    ["a port recording elsewhere", ["Auto Log/a"], { COM3: "Inbox/a" }, ["Auto Log/a"]],
  ])("%s", (_name, orphans, folders, expected) => {
    expect(orphansToSettle(orphans, folders)).toEqual(expected);
  });
});
