// The idle window as the desktop shows it: the real program with its GTK window on a virtual display
// (Xvfb), ports opened from the toolbar by scripts run in the window's page, then nothing (see
// idleBench.ts for what is measured). The inspector lets go of the page before anything is measured.
// The processes: the program (which also draws the web view's frames into the window) and the web
// view's helpers (the web content process, the network process); the X server is printed beside them.
// "4 hidden" unmaps the window, as minimising it does, before it settles.
//
//   cd ui && npm run bench:idle

import { openPortInWindow, startDesktopWindow } from "../../tests/e2e/support/desktopWindow";
import { descendants } from "../../tests/e2e/support/processStats";
import { setWindowMapped, windowsNamed } from "./hideWindow";
import { describeIdle } from "./idleBench";

describeIdle(
  "idle window, desktop",
  [
    { sessions: 4, hidden: false },
    { sessions: 1, hidden: false },
    { sessions: 0, hidden: false },
    { sessions: 4, hidden: true },
  ],
  async (ports) => {
    const window = await startDesktopWindow(ports.map((p) => p.device));
    for (const [i, pty] of ports.entries()) await openPortInWindow(window, pty.device, i + 1);
    const title = await window.evaluate(() => document.title);
    window.detachInspector();
    return {
      processes: () => [
        { label: "program", pid: window.programPid },
        ...descendants(window.programPid).map((p) => ({ label: p.name, pid: p.pid })),
        { label: "X server", pid: window.displayPid },
      ],
      besides: ["X server"],
      hide: async () => {
        for (const id of windowsNamed(window.display, title)) await setWindowMapped(window.display, id, false);
      },
      close: () => window.close(),
    };
  },
);
