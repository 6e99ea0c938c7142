import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DelayedCheck } from "./delayedCheck";
import type { Notice } from "../bindings/records";
import { bannerLook, fetchNotice, NOTICE_FETCH_DELAY_MS, noticeAfterFetch } from "./noticeRules";
import { UPDATE_CHECK_DELAY_MS } from "./updateFlow";

const notice = (over: Partial<Notice> = {}): Notice => ({
  id: "n1",
  severity: "info",
  title: "Title",
  body: "Body",
  url: null,
  link_label: null,
  confirm_label: null,
  ...over,
});

describe("fetching the notice", () => {
  it.each<[string, () => Promise<Notice | null>, Notice | null]>([
    ["a notice", () => Promise.resolve(notice()), notice()],
    ["no notice", () => Promise.resolve(null), null],
    ["a rejected call, as when the answer is not a notice", () => Promise.reject(new Error("offline")), null],
  ])("%s", async (_name, getNotice, result) => expect(await fetchNotice(getNotice)).toEqual(result));
});

describe("which notice shows", () => {
  const shown = notice({ id: "shown" });
  it.each<[string, Notice | null, boolean, Notice | null]>([
    ["a new notice replaces the shown one", notice({ id: "new" }), false, notice({ id: "new" })],
    ["a dismissed notice changes nothing", notice({ id: "new" }), true, shown],
    ["no notice changes nothing", null, false, shown],
  ])("%s", (_name, fetched, dismissed, result) =>
    expect(noticeAfterFetch(shown, fetched, () => dismissed)).toEqual(result),
  );
});

describe("banner look", () => {
  it.each<[string, Partial<Notice>, ReturnType<typeof bannerLook>]>([
    [
      "critical: alert, confirm button only",
      { severity: "critical", url: "https://example.com/fix" },
      { role: "alert", icon: "⚠", dismiss: { kind: "confirm", label: "I've done this" }, linkLabel: "Learn more", showBody: true },
    ],
    [
      "critical with its own labels",
      { severity: "critical", url: "https://example.com", link_label: "Fix", confirm_label: "Done" },
      { role: "alert", icon: "⚠", dismiss: { kind: "confirm", label: "Done" }, linkLabel: "Fix", showBody: true },
    ],
    [
      "warning without a link",
      { severity: "warning" },
      { role: "status", icon: "⚠", dismiss: { kind: "close" }, linkLabel: null, showBody: true },
    ],
    [
      "info with an empty body",
      { body: "" },
      { role: "status", icon: "ⓘ", dismiss: { kind: "close" }, linkLabel: null, showBody: false },
    ],
  ])("%s", (_name, over, look) => expect(bannerLook(notice(over))).toEqual(look));
});

describe("delayed checks follow the automatic-check setting", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function checks() {
    const runs: string[] = [];
    const noticeFetch = new DelayedCheck(NOTICE_FETCH_DELAY_MS, () => runs.push("notice"));
    const updateCheck = new DelayedCheck(UPDATE_CHECK_DELAY_MS, () => runs.push("update"));
    const setEnabled = (on: boolean) => {
      noticeFetch.arm(on);
      updateCheck.arm(on);
    };
    return { runs, setEnabled, leave: () => [noticeFetch, updateCheck].forEach((c) => c.cancel()) };
  }

  it("checks for updates after 8 s and fetches the notice after 9 s, once", () => {
    const { runs, setEnabled } = checks();
    setEnabled(true);
    vi.advanceTimersByTime(7_999);
    expect(runs).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(runs).toEqual(["update"]);
    vi.advanceTimersByTime(1_000);
    expect(runs).toEqual(["update", "notice"]);
    vi.advanceTimersByTime(60_000);
    expect(runs).toEqual(["update", "notice"]);
  });

  it("makes no request while off, and counts from the switch when turned on", () => {
    const { runs, setEnabled } = checks();
    setEnabled(false);
    vi.advanceTimersByTime(20_000);
    expect(runs).toEqual([]);
    setEnabled(true);
    vi.advanceTimersByTime(8_000);
    expect(runs).toEqual(["update"]);
  });

  it.each<[string, (c: ReturnType<typeof checks>) => void]>([
    ["switching off", (c) => c.setEnabled(false)],
    ["leaving the view", (c) => c.leave()],
  ])("%s before the timers fire cancels both", (_name, stop) => {
    const c = checks();
    c.setEnabled(true);
    vi.advanceTimersByTime(5_000);
    stop(c);
    vi.advanceTimersByTime(20_000);
    expect(c.runs).toEqual([]);
  });
});
