import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { initialActiveSessionState, useActiveSessionStore } from "../session/store/activeSessionStore";
import { initialRecordingState, useRecordingStore } from "../session/store/recordingStore";
import { useSessionStore } from "../session/store/sessionStore";
import type { ConnectSettings } from "../session/store/sessionTypes";
import { SettingsDialog } from "./dialogs/SettingsDialog";
import { initialShellState, useShellStore } from "./shellStore";
import { StatusBar } from "./tabs/StatusBar";
import { TabBar } from "./tabs/TabBar";
import { OpenButton } from "./toolbar/OpenButton";
import { SessionsIndicator } from "./toolbar/SessionsIndicator";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const live: ConnectSettings = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };
let root: Root | null = null;
let host: HTMLElement;

function render(node: ReactNode): HTMLElement {
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
  act(() => root?.render(node));
  return host;
}

const sessions = () => useSessionStore.getState();
const shell = () => useShellStore.getState();
const active = () => useActiveSessionStore.getState();
const recording = () => useRecordingStore.getState();

beforeEach(() => {
  useSessionStore.setState({ availablePorts: [], sessions: new Map() });
  useShellStore.setState({ ...initialShellState });
  useActiveSessionStore.setState({ ...initialActiveSessionState });
  useRecordingStore.setState({ ...initialRecordingState });
});

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
  localStorage.clear();
});

describe("status bar", () => {
  it("counts sessions and describes the active live session", () => {
    const view = render(<StatusBar />);
    expect(view.textContent).toBe("0 sessions");
    act(() => {
      sessions().addSession("/dev/ttyUSB0", { ...live, dataBits: 7, parity: "even", stopBits: 2 });
      sessions().appendDataBatch([{ portName: "/dev/ttyUSB0", data: "x".repeat(2046) + "\r\n", bytes: new Uint8Array(0), ts: 1 }]);
      active().setActiveSession("/dev/ttyUSB0");
    });
    expect(view.textContent).toBe("1 session·ttyUSB0115200 7E2·1 lines·2.0 KB RX");
  });

  it("shows a recording's whole key without a baud part, script clients and the logging mark", () => {
    const view = render(<StatusBar />);
    act(() => {
      sessions().loadHistoricalSession("Inbox/motor-test", "motor-test", []);
      sessions().addSession("COM3", live);
      active().setActiveSession("Inbox/motor-test");
      shell().patch({ wsClientCount: 2 });
    });
    expect(view.textContent).toBe("2 sessions·Inbox/motor-test·0 lines·0 B RX⬡ 2 scripts");
    act(() => {
      active().setActiveSession("COM3");
      recording().setLoggingFolder("COM3", "Auto Log/COM3 1");
      shell().patch({ wsClientCount: 1 });
    });
    expect(view.textContent).toContain("⬡ 1 script● auto-logging");
    act(() => recording().setLoggingFolder("COM3", "Inbox/bench"));
    expect(view.textContent).toContain("● logging");
  });
});

describe("tab bar", () => {
  it("labels live and recorded tabs, pulses a waiting dot and shows device text only as text", () => {
    const view = render(<TabBar />);
    expect(view.textContent).toBe("No open sessions");
    act(() => {
      sessions().addSession("/dev/ttyACM0", live);
      sessions().loadHistoricalSession("Inbox/<img src=x onerror=alert(1)>", "<b>run</b>", []);
      sessions().setStatus("/dev/ttyACM0", "waiting");
    });
    const labels = [...view.querySelectorAll(".vx-tab-label")].map((e) => e.textContent);
    expect(labels).toEqual(["ttyACM0", "<b>run</b>"]);
    expect(view.querySelector("img, b")).toBeNull();
    expect(view.querySelector('[data-status="waiting"]')?.classList.contains("vx-pulse")).toBe(true);
  });

  it("offers notes and comments only for a session with a folder, and switching tabs closes them", () => {
    const view = render(<TabBar />);
    act(() => {
      sessions().addSession("COM3", live);
      sessions().addSession("COM4", live);
      active().setActiveSession("COM3");
    });
    const notes = () => view.querySelector<HTMLButtonElement>(".vx-tab-toggles button");
    expect(notes()?.title).toBe("Start logging to enable notes");
    act(() => notes()?.click());
    expect(active().showNotes).toBe(false);
    act(() => recording().setLoggingFolder("COM3", "Inbox/a"));
    expect(notes()?.title).toBe("Toggle notes");
    act(() => notes()?.click());
    expect(active().showNotes).toBe(true);
    act(() => view.querySelectorAll<HTMLElement>('[role="tab"]')[1]?.click());
    expect(active()).toMatchObject({ activeSessionKey: "COM4", showNotes: false, showComments: false, plotChannels: [] });
  });
});

describe("session limit in the toolbar", () => {
  it("fills four slots, counts a fifth recorded tab and keeps Open disabled", () => {
    const view = render(
      <>
        <SessionsIndicator />
        <OpenButton />
      </>,
    );
    const open = () => view.querySelector<HTMLButtonElement>(".vx-open-btn");
    expect(open()?.disabled).toBe(true);
    act(() => shell().patch({ selectedPort: "COM9" }));
    expect(open()?.disabled).toBe(false);
    act(() => {
      for (const k of ["A", "B", "C", "D"]) sessions().addSession(k, live);
      sessions().loadHistoricalSession("Inbox/e", "e", []);
    });
    expect(view.querySelectorAll(".vx-slot-filled")).toHaveLength(4);
    expect(view.querySelector(".vx-sessions-count")?.textContent).toBe("5/4");
    expect(open()?.disabled).toBe(true);
    act(() => view.querySelectorAll<HTMLButtonElement>(".vx-slot-filled")[2]?.click());
    expect(active().activeSessionKey).toBe("C");
  });

  it("disables Open for a port that already has a session", () => {
    const view = render(<OpenButton />);
    act(() => {
      sessions().addSession("COM3", live);
      shell().patch({ selectedPort: "COM3" });
    });
    expect(view.querySelector<HTMLButtonElement>(".vx-open-btn")?.disabled).toBe(true);
  });
});

describe("settings dialog", () => {
  const click = (view: HTMLElement, selector: string) =>
    act(() => view.querySelector<HTMLElement>(selector)?.click());

  it("keeps the font size within 10 to 20 through its buttons, starting from a stored size outside", () => {
    act(() => shell().patch({ settingsOpen: true, terminalFontSize: 24 }));
    const view = render(<SettingsDialog />);
    const buttons = () => view.querySelectorAll<HTMLButtonElement>(".vx-stepper button");
    act(() => buttons()[0]?.click());
    expect(shell().terminalFontSize).toBe(23);
    act(() => buttons()[1]?.click());
    expect(shell().terminalFontSize).toBe(20);
    act(() => shell().patch({ terminalFontSize: 10 }));
    act(() => buttons()[0]?.click());
    expect(shell().terminalFontSize).toBe(10);
  });

  it("turns white received text black on a switch to light, and back; channel colours stay", () => {
    act(() => shell().patch({ settingsOpen: true, theme: "dark", rxColourChannel: 0 }));
    const view = render(<SettingsDialog />);
    click(view, 'button[title="Light mode"]');
    expect(shell()).toMatchObject({ theme: "light", rxColourChannel: -1 });
    click(view, 'button[title="Dark mode"]');
    expect(shell()).toMatchObject({ theme: "dark", rxColourChannel: 0 });
    click(view, 'button[title="Channel 5"]');
    click(view, 'button[title="Light mode"]');
    expect(shell().rxColourChannel).toBe(5);
  });

  it.each([
    ["dark", 'button[title="Dark mode"]', -1],
    ["light", 'button[title="Light mode"]', 0],
  ] as const)("leaves %s theme and its received-text colour as they are when its own button is pressed", (theme, button, rx) => {
    act(() => shell().patch({ settingsOpen: true, theme, rxColourChannel: rx }));
    const view = render(<SettingsDialog />);
    click(view, button);
    expect(shell()).toMatchObject({ theme, rxColourChannel: rx });
  });

  it.each([
    [0, ["INPUT Port", "BUTTON Apply"]],
    [2, ["INPUT Port", "BUTTON Apply", "SPAN 2 connected"]],
  ])("lays out the scripting port row as field, Apply, then the count of %i clients", (clients, row) => {
    act(() => shell().patch({ settingsOpen: true, wsEnabled: true, wsClientCount: clients }));
    const view = render(<SettingsDialog />);
    const field = view.querySelector('input[aria-label="Port"]');
    const parts = [...(field?.parentElement?.children ?? [])].map(
      (e) => `${e.tagName} ${e.getAttribute("aria-label") ?? e.textContent}`,
    );
    expect(parts).toEqual(row);
  });

  it("stores the default baud rate without touching the toolbar's rate, and closes only from outside the panel", () => {
    act(() => shell().patch({ settingsOpen: true, baudRate: 57600 }));
    const view = render(<SettingsDialog />);
    const select = view.querySelector<HTMLSelectElement>('select[aria-label="Default baud rate"]');
    act(() => {
      if (!select) return;
      select.value = "9600";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(localStorage.getItem("serial_default_baud")).toBe("9600");
    expect(shell().baudRate).toBe(57600);
    expect(view.textContent).toContain("Not initialized");
    act(() => view.querySelector(".vx-modal")?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(shell().settingsOpen).toBe(true);
    act(() => view.querySelector(".vx-modal-layer")?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(shell().settingsOpen).toBe(false);
  });
});
