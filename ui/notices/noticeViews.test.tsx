import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { UpdatesSection } from "../shell/settings/UpdatesSection";
import { DelayedCheck } from "./delayedCheck";
import { NoticeBanner } from "./NoticeBanner";
import type { Notice } from "../bindings/records";
import { useNoticeStore } from "./noticeStore";
import { OnboardingWalkthrough } from "./OnboardingWalkthrough";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;

function render(node: ReactNode): HTMLElement {
  const host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root?.render(node));
  return host;
}

const buttonTexts = (view: HTMLElement) => [...view.querySelectorAll("button")].map((b) => b.textContent);
const press = (view: HTMLElement, text: string) =>
  act(() => [...view.querySelectorAll("button")].find((b) => b.textContent === text)?.click());

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
  localStorage.clear();
  vi.useRealTimers();
});

const notice = (partial: Partial<Notice>): Notice => ({
  id: "n1",
  severity: "info",
  title: "Title",
  body: "",
  url: null,
  link_label: null,
  confirm_label: null,
  ...partial,
});

describe("notice banner", () => {
  it.each([
    ["info without link or body", notice({}), ["✕"], "status"],
    ["warning with a link", notice({ severity: "warning", url: "https://x/", body: "Body" }), ["Learn more", "✕"], "status"],
    ["critical: confirm only", notice({ severity: "critical", confirm_label: "Updated" }), ["Updated"], "alert"],
  ])("%s", (_name, shown, buttons, role) => {
    const view = render(<NoticeBanner notice={shown} onDismiss={() => undefined} />);
    expect(buttonTexts(view)).toEqual(buttons);
    expect(view.firstElementChild?.getAttribute("role")).toBe(role);
    expect(view.querySelector(".vx-notice-body") !== null).toBe(shown.body !== "");
  });

  it("draws markup in the title and body as text", () => {
    const view = render(<NoticeBanner notice={notice({ title: "<img src=x>", body: "<b>b</b>" })} onDismiss={() => undefined} />);
    expect(view.querySelector("img, b")).toBeNull();
    expect(view.textContent).toContain("<img src=x>");
  });

  it("remembers the dismissal before telling the window", () => {
    let storedAtDismiss: string | null = null;
    const view = render(
      <NoticeBanner
        notice={notice({ id: "abc" })}
        onDismiss={() => (storedAtDismiss = localStorage.getItem("vellox_dismissed_notices"))}
      />,
    );
    act(() => view.querySelector<HTMLButtonElement>('button[aria-label="Dismiss notice"]')?.click());
    expect(storedAtDismiss).toBe('["abc"]');
  });
});

describe("walkthrough", () => {
  it("writes the key when closed from help, and not while only paging", () => {
    const done = vi.fn();
    const view = render(<OnboardingWalkthrough isHelp onDone={done} />);
    press(view, "Next");
    expect(localStorage.getItem("serial_onboarded")).toBeNull();
    expect(buttonTexts(view)).toContain("Close");
    press(view, "Close");
    expect(localStorage.getItem("serial_onboarded")).toBe("1");
    expect(done).toHaveBeenCalledOnce();
  });
});

describe("updates settings", () => {
  it("stores the switch, changes the live state and its note, and shows the version", () => {
    useNoticeStore.setState({ autoCheck: true, installedVersion: "" });
    const view = render(<UpdatesSection />);
    expect(view.textContent).toContain("Installed version—");
    press(view, "Off");
    expect(localStorage.getItem("serial_auto_update_check")).toBe("false");
    expect(useNoticeStore.getState().autoCheck).toBe(false);
    expect(view.textContent).toContain("Vellox makes no outbound request on launch.");
    act(() => useNoticeStore.getState().setInstalledVersion("1.2.3"));
    expect(view.textContent).toContain("v1.2.3");
  });
});

describe("delayed check", () => {
  it("runs once after the delay, restarts on re-arming and never runs while off", () => {
    vi.useFakeTimers();
    const run = vi.fn();
    const check = new DelayedCheck(1000, run);
    check.arm(true);
    vi.advanceTimersByTime(900);
    check.arm(true);
    vi.advanceTimersByTime(900);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(100);
    expect(run).toHaveBeenCalledOnce();
    check.arm(true);
    check.arm(false);
    vi.advanceTimersByTime(5000);
    expect(run).toHaveBeenCalledOnce();
  });
});
