// The data road through the desktop window: the real program with its GTK window on a virtual display
// (Xvfb), four pseudo-terminal ports opened from the toolbar by scripts run in the window's page (see
// roadBench.ts for what is measured). The page's CPU is the web content process's CPU time, all its
// threads, beside the same window idle.
//
//   cd ui && npm run bench:road:desktop

import { openPtyPair } from "../../tests/e2e/support/pty";
import { cpuSeconds } from "../../tests/e2e/support/processStats";
import { openPortInWindow, startDesktopWindow } from "../../tests/e2e/support/desktopWindow";
import { describeRoad } from "./roadBench";

describeRoad("data road, desktop window", async () => {
  const ptys = await Promise.all([0, 1, 2, 3].map(() => openPtyPair()));
  const window = await startDesktopWindow(ptys.map((p) => p.device));
  for (const [i, pty] of ptys.entries()) await openPortInWindow(window, pty.device, i + 1);
  const webProcess = window.webProcessPid();
  return {
    page: { evaluate: (fn, arg) => window.evaluate(fn, arg), cpuSeconds: async () => cpuSeconds(webProcess) },
    programPid: window.programPid,
    ptys,
    cpuLabel: "web content process, all threads",
    close: async () => {
      await window.close();
      await Promise.all(ptys.map((p) => p.close()));
    },
  };
});
