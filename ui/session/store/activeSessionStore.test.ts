import { beforeEach, describe, expect, it } from "vitest";
import { initialActiveSessionState, useActiveSessionStore } from "./activeSessionStore";

const active = () => useActiveSessionStore.getState();

beforeEach(() => useActiveSessionStore.setState({ ...initialActiveSessionState }));

describe("the shown session", () => {
  it("resets the pane switches only when the active session really changes", () => {
    active().setActiveSession("COM3");
    active().toggleNotes();
    active().setPlotChannels([{ label: "t", values: [1] }]);
    active().setActiveSession("COM3");
    expect(active().showNotes).toBe(true);
    active().setActiveSession(null);
    expect(active()).toMatchObject({ activeSessionKey: null, showNotes: false, plotChannels: [] });
  });

  it("keeps its panels open when its recording's folder moves, and ignores the move of another", () => {
    active().setActiveSession("Inbox/reopen-1");
    active().toggleNotes();
    active().toggleComments();
    active().followKey("Inbox/other", "Inbox/moved");
    active().followKey("Inbox/reopen-1", "Inbox/bench");
    expect(active()).toMatchObject({ activeSessionKey: "Inbox/bench", showNotes: true, showComments: true });
  });
});
