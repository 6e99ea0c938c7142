import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Macro } from "../bindings/records";
import { MacroEngine } from "./macroEngine";

const trigger = (id: string, pattern: string, regex = false): Macro => ({
  id,
  label: id,
  payload: `${id}\\n`,
  mode: "text",
  runMode: "triggered",
  triggerPattern: pattern,
  ...(regex ? { triggerIsRegex: true } : {}),
});

const schedule = (id: string, intervalMs: number | undefined, repeatCount: number | undefined): Macro => ({
  id,
  label: id,
  payload: "ping",
  mode: "text",
  runMode: "scheduled",
  ...(intervalMs !== undefined ? { intervalMs } : {}),
  ...(repeatCount !== undefined ? { repeatCount } : {}),
});

/** An engine with a host whose connection and list a test changes at will. */
function fixture(macros: Macro[]) {
  const state = { canSend: true, port: "/dev/ttyA" as string | null, macros };
  const sent: string[] = [];
  const changed = vi.fn();
  const engine = new MacroEngine({
    canSend: () => state.canSend,
    activePort: () => state.port,
    macros: () => state.macros,
    send: (macro) => sent.push(`${macro.id}:${macro.payload}`),
    changed,
  });
  return { engine, state, sent, changed };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("scheduled macros", () => {
  it("sends one period after arming, counts to its repeat count, then disarms", () => {
    const macro = schedule("s", 1000, 3);
    const { engine, sent } = fixture([macro]);
    engine.arm(macro);
    vi.advanceTimersByTime(999);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(engine.sentCount("s")).toBe(1);
    vi.advanceTimersByTime(2000);
    expect(sent).toHaveLength(3);
    expect(engine.isArmed("s")).toBe(false);
    vi.advanceTimersByTime(5000);
    expect(sent).toHaveLength(3);
  });

  it("repeats forever with a count of 0 until stopped", () => {
    const macro = schedule("s", 50, 0);
    const { engine, sent } = fixture([macro]);
    engine.toggle(macro);
    vi.advanceTimersByTime(50 * 40);
    expect(sent).toHaveLength(40);
    engine.toggle(macro);
    expect(engine.sentCount("s")).toBeNull();
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(40);
  });

  it("uses 1000 ms without an interval and keeps the payload it was armed with", () => {
    const macro = schedule("s", undefined, 2);
    const { engine, state, sent } = fixture([macro]);
    engine.arm(macro);
    state.macros = [{ ...macro, payload: "edited", intervalMs: 10 }];
    vi.advanceTimersByTime(2000);
    expect(sent).toEqual(["s:ping", "s:ping"]);
  });

  it("waits at most what a timer can wait instead of firing at once for a huge interval", () => {
    const macro = schedule("s", 2 ** 40, 1);
    const { engine, sent } = fixture([macro]);
    engine.arm(macro);
    vi.advanceTimersByTime(60_000);
    expect(sent).toEqual([]);
    expect(engine.isArmed("s")).toBe(true);
  });

  it("skips a tick while it cannot send without counting it", () => {
    const macro = schedule("s", 100, 2);
    const { engine, state, sent } = fixture([macro]);
    engine.arm(macro);
    state.canSend = false;
    vi.advanceTimersByTime(100);
    state.canSend = true;
    vi.advanceTimersByTime(100);
    expect(sent).toHaveLength(1);
    expect(engine.isArmed("s")).toBe(true);
  });
});

describe("triggered macros", () => {
  it.each<[string, Macro, string[], number]>([
    ["a line among others", trigger("t", "error"), ["OK\r\nERROR 5\r\n"], 1],
    ["each later chunk again", trigger("t", "error"), ["ERROR\n", "x\n", "ERROR\n"], 2],
    ["a line whose pieces came in two chunks, once it ends", trigger("t", "^PI+NG$", true), ["PI", "NG\r\n"], 1],
    ["a line in three chunks, CR LF split too", trigger("t", "^ping$", true), ["P", "IN", "G\r", "\n"], 1],
    ["not a line whose end has not come", trigger("t", "^ERROR$", true), ["ERR", "OR"], 0],
    ["a line once, though a piece of it matched before", trigger("t", "login:"), ["login: ", "user\n"], 1],
    ["each line again, pieces or whole", trigger("t", "ok"), ["o", "k\no", "k\n", "ok\n"], 3],
    ["a line whose colour sequence came in pieces", trigger("t", "^FAULT$", true), ["\x1b[3", "1mFAULT\x1b[0", "m\n"], 1],
    ["coloured text", trigger("t", "FAULT"), ["\x1b[31mFA\x1b[0mULT\n"], 1],
    ["a literal pattern with special characters", trigger("t", "a.b"), ["axb\n", "a.b\n"], 1],
    ["a regular expression", trigger("t", "^err|fault$", true), ["Fault\n"], 1],
    ["an invalid regular expression never", trigger("t", "(", true), ["(\n"], 0],
  ])("fires on %s", (_name, macro, chunks, fires) => {
    const { engine, sent } = fixture([macro]);
    engine.arm(macro);
    for (const data of chunks) engine.receive({ port: "/dev/ttyA", data });
    expect(sent).toHaveLength(fires);
  });

  it("fires only while armed, only for the active port, in list order", () => {
    const a = trigger("a", "go");
    const b = trigger("b", "go");
    const { engine, sent } = fixture([a, b]);
    engine.receive({ port: "/dev/ttyA", data: "go\n" });
    engine.arm(b);
    engine.arm(a);
    engine.receive({ port: "/dev/ttyB", data: "go\n" });
    engine.receive({ port: "/dev/ttyA", data: "go\n" });
    expect(sent).toEqual(["a:a\\n", "b:b\\n"]);
  });

  it("joins each port's pieces on their own, also those of a port that became active mid-line", () => {
    const macro = trigger("t", "^ready$", true);
    const { engine, state, sent } = fixture([macro]);
    engine.arm(macro);
    engine.receive({ port: "/dev/ttyB", data: "rea" });
    engine.receive({ port: "/dev/ttyA", data: "rea" });
    engine.receive({ port: "/dev/ttyB", data: "dy\n" });
    expect(sent).toEqual([]);
    state.port = "/dev/ttyB";
    engine.receive({ port: "/dev/ttyB", data: "rea" });
    engine.receive({ port: "/dev/ttyA", data: "dy\n" });
    engine.receive({ port: "/dev/ttyB", data: "dy\n" });
    expect(sent).toEqual(["t:t\\n"]);
  });

  it("sees the whole line when it was armed after the line began", () => {
    const macro = trigger("t", "^PING$", true);
    const { engine, sent } = fixture([macro]);
    engine.receive({ port: "/dev/ttyA", data: "PI" });
    engine.arm(macro);
    engine.receive({ port: "/dev/ttyA", data: "NG\r\n" });
    expect(sent).toEqual(["t:t\\n"]);
  });

  it("does not join pieces across lost bytes", () => {
    const macro = trigger("t", "^PING$", true);
    const { engine, sent } = fixture([macro]);
    engine.arm(macro);
    engine.receive({ port: "/dev/ttyA", data: "PI" });
    engine.lineCut("/dev/ttyA");
    engine.receive({ port: "/dev/ttyA", data: "NG\n" });
    expect(sent).toEqual([]);
  });

  it("uses the saved pattern from the next chunk on and follows the active port", () => {
    const macro = trigger("t", "old");
    const { engine, state, sent } = fixture([macro]);
    engine.arm(macro);
    state.macros = [{ ...macro, triggerPattern: "new" }];
    engine.receive({ port: "/dev/ttyA", data: "old\n" });
    state.port = "/dev/ttyB";
    engine.receive({ port: "/dev/ttyB", data: "new\n" });
    expect(sent).toEqual(["t:t\\n"]);
  });
});

describe("disarming", () => {
  it("stops every macro when the panel can no longer send, and they stay idle afterwards", () => {
    const t = trigger("t", "x");
    const s = schedule("s", 100, 0);
    const { engine, state, sent, changed } = fixture([t, s]);
    engine.arm(t);
    engine.arm(s);
    state.canSend = false;
    engine.connectionChanged();
    expect(engine.armed.size).toBe(0);
    expect(changed).toHaveBeenCalledTimes(3);
    state.canSend = true;
    engine.connectionChanged();
    vi.advanceTimersByTime(1000);
    engine.receive({ port: "/dev/ttyA", data: "x\n" });
    expect(sent).toEqual([]);
  });

  it("drops armed macros that a reload no longer lists and stops all timers when disposed", () => {
    const a = schedule("a", 100, 0);
    const b = schedule("b", 100, 0);
    const { engine, sent } = fixture([a, b]);
    engine.arm(a);
    engine.arm(b);
    engine.keepOnly([b]);
    vi.advanceTimersByTime(100);
    expect(sent).toEqual(["b:ping"]);
    engine.dispose();
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual(["b:ping"]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("never arms a Button macro or while it cannot send", () => {
    const button: Macro = { id: "m", label: "m", payload: "", mode: "text" };
    const t = trigger("t", "x");
    const { engine, state } = fixture([button, t]);
    engine.arm(button);
    state.canSend = false;
    engine.arm(t);
    expect(engine.armed.size).toBe(0);
  });
});
