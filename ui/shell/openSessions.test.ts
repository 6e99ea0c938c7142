import { beforeEach, describe, expect, it } from "vitest";
import type { LogEntry, OpenSession, SessionHistory } from "../bindings/records";
import { sessionsToTakeIn, takeInSessions } from "./openSessions";
import { useSessionStore } from "../session/store/sessionStore";
import { initialActiveSessionState, useActiveSessionStore } from "../session/store/activeSessionStore";
import { initialRecordingState, useRecordingStore } from "../session/store/recordingStore";
import { awaitChunks, keepsBack, resetAwaitedChunks } from "../session/store/awaitedChunks";
import { textToBytes } from "../session/bytes";
import { encodeBase64ForTest } from "../session/store/chunkTestKit";

const settings = { baudRate: 9600, dataBits: 7, parity: "even", stopBits: 2, flowControl: "none" };

let openings = 0;

function held(
  portName: string,
  status: OpenSession["status"],
  relFolderPath: string | null = null,
  lastRelFolderPath: string | null = relFolderPath,
): OpenSession {
  openings += 1;
  return { portName, ...settings, relFolderPath, lastRelFolderPath, status, openingId: openings, openedAt: 1_700_000_000_000 + openings };
}

const NOTHING_KEPT: SessionHistory = { chunks: [], firstSeq: 1, lineStart: "", nextSeq: 1, recordedLines: 0, recording: 0 };

/** Takes in what `sessionsToTakeIn` chooses, with no recording read and nothing kept. */
function takeIn(open: OpenSession[]): void {
  const chosen = sessionsToTakeIn(open);
  takeInSessions(chosen, chosen.map(() => null), chosen.map(() => NOTHING_KEPT));
}

beforeEach(() => {
  useSessionStore.setState({ availablePorts: [], sessions: new Map() });
  useActiveSessionStore.setState({ ...initialActiveSessionState });
  useRecordingStore.setState({ ...initialRecordingState });
  resetAwaitedChunks();
});

describe("taking in the sessions the program holds", () => {
  it("adds each as a tab with its settings, status and recording, and shows the first", () => {
    takeIn([held("/dev/pts/3", "connected", "Auto Log/pts-3_x"), held("COM7", "waiting")]);
    const { sessions } = useSessionStore.getState();
    expect([...sessions.keys()]).toEqual(["/dev/pts/3", "COM7"]);
    expect(sessions.get("/dev/pts/3")).toMatchObject({ status: "connected", ...settings });
    expect(sessions.get("COM7")?.status).toBe("waiting");
    const active = useActiveSessionStore.getState();
    expect(useRecordingStore.getState().sessionFoldersByPort).toEqual({ "/dev/pts/3": "Auto Log/pts-3_x" });
    expect(active.activeSessionKey).toBe("/dev/pts/3");
  });

  it("leaves tabs the window shows already, and the shown tab, as they are", () => {
    useSessionStore.getState().addSession("COM3", { ...settings, baudRate: 115200 });
    useActiveSessionStore.getState().setActiveSession("COM3");
    takeIn([held("COM3", "connected", "Inbox/run"), held("COM4", "connected")]);
    const { sessions } = useSessionStore.getState();
    expect(sessions.get("COM3")?.baudRate).toBe(115200);
    expect([...sessions.keys()]).toEqual(["COM3", "COM4"]);
    expect(useRecordingStore.getState().sessionFoldersByPort).toEqual({});
    expect(useActiveSessionStore.getState().activeSessionKey).toBe("COM3");
  });

  it.each<[string, string | null]>([
    ["saved", "Inbox/saved by page two"],
    ["stopped", null],
  ])("keeps the place announced while the answer was on its way (%s there)", (_name, announced) => {
    useRecordingStore.getState().followRecording("COM3", announced);
    takeIn([held("COM3", "connected", "Auto Log/COM3_x")]);
    expect(useRecordingStore.getState().sessionFoldersByPort.COM3 ?? null).toBe(announced);
  });

  it("takes each opening's time and the folder a stopped session recorded into last from the program", () => {
    takeIn([held("COM3", "connected", null, "Auto Log/COM3_x"), held("COM4", "connected", "Inbox/run")]);
    const { sessions } = useSessionStore.getState();
    expect(sessions.get("COM3")?.connectedAt).toBe(1_700_000_000_000 + openings - 1);
    expect(sessions.get("COM4")?.connectedAt).toBe(1_700_000_000_000 + openings);
    const recording = useRecordingStore.getState();
    expect(recording.sessionFoldersByPort).toEqual({ COM4: "Inbox/run" });
    expect(recording.lastLoggingFolderByPort).toEqual({ COM3: "Auto Log/COM3_x", COM4: "Inbox/run" });
  });

  it("stops at the session limit", () => {
    takeIn(["a", "b", "c", "d", "e"].map((port) => held(port, "connected")));
    expect([...useSessionStore.getState().sessions.keys()]).toEqual(["a", "b", "c", "d"]);
  });

  it("shows the lines recorded before the page came, then those kept and heard meanwhile, each once", () => {
    const mark = (seq: number, line: number) => ({ seq, line, recording: 1 });
    const chunk = (data: string, seq: number, line: number) => ({ portName: "COM5", data, bytes: textToBytes(data), ts: seq, mark: mark(seq, line) });
    const entry = (data: string, ts: number): LogEntry => ({ ts, data, dir: "rx", hex: null });
    awaitChunks("COM5");
    // Heard while the program was asked: the kept "b" and one it did not keep yet.
    const hasRecord = (key: string) => useSessionStore.getState().sessions.has(key);
    expect([chunk("b\n", 5, 2), chunk("c\nd", 6, 3)].map((item) => keepsBack(item, hasRecord))).toEqual([true, true]);
    const kept: SessionHistory = {
      chunks: [{ base64: encodeBase64ForTest(textToBytes("b\n")), data: "", dir: "rx", ts: 5, ...mark(5, 2) }],
      firstSeq: 5,
      lineStart: "",
      nextSeq: 6,
      recordedLines: 3,
      recording: 1,
    };
    const log = [entry("a\n", 1), { ts: 1, data: "sent\n", dir: "tx", hex: null }, entry("b\n", 2)];
    takeInSessions([held("COM5", "connected", "Auto Log/com5")], [log], [kept]);
    const record = useSessionStore.getState().sessions.get("COM5")!;
    expect(record.lines.map((line) => [line.lineIndex, line.recordLine, line.direction, line.data])).toEqual([
      [0, 0, "rx", "a"],
      [1, 1, "tx", "sent"],
      [2, 2, "rx", "b"],
      [3, 3, "rx", "c"],
    ]);
    expect(record).toMatchObject({ lineBuffer: "d", nextLineIndex: 4, lastSeq: 6, txBytes: 4 });
  });

  it("leaves out a session the program no longer holds", () => {
    takeInSessions([held("COM9", "connected")], [null], [null]);
    expect(useSessionStore.getState().sessions.has("COM9")).toBe(false);
  });
});
