// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { useViewRoot } from "../common/viewRootTestKit";
import type { Comment, VaultNode } from "../bindings/records";
import { CommentsList } from "./CommentsList";
import { UnsavedSessionsDialog, SaveAutoLogDialog } from "./RecordingDialogs";
import { VaultContextMenu } from "./VaultContextMenu";
import { ConsoleRow } from "../session/console/ConsoleRow";

const view = useViewRoot();

const render = (element: React.ReactNode) => view.render(element);
const click = (element: Element | null | undefined) => act(() => (element as HTMLElement).click());
const texts = (selector: string) => [...view.container.querySelectorAll(selector)].map((e) => e.textContent);
const button = (label: string) => [...view.container.querySelectorAll("button")].find((b) => b.textContent === label);

const folder = (id: string): VaultNode => ({
  id,
  name: id.slice(id.lastIndexOf("/") + 1),
  nodeType: "folder",
  children: [],
  sessionId: null,
  portName: null,
  startedAt: null,
});
const session = (id: string): VaultNode => ({ ...folder(id), nodeType: "session", sessionId: "s_1" });

describe("VaultContextMenu", () => {
  const menuFor = (node: VaultNode, active: string[], port: string | null, handlers = { onChoose: vi.fn(), onDelete: vi.fn(), onClose: vi.fn() }) => {
    render(
      <VaultContextMenu menu={{ node, x: 10, y: 20 }} activeFolders={new Set(active)} activePortName={port} {...handlers} />,
    );
    return handlers;
  };

  it.each([
    ["a session", session("Inbox/run"), [], "/dev/ttyUSB0", ["Rename", "Reveal in Finder", "Export Log…", "Delete…"]],
    ["a folder with a live tab", folder("Rig"), [], "/dev/ttyUSB0", ["Rename", "Reveal in Finder", "New folder inside", "Log here (/dev/ttyUSB0)", "Delete…"]],
    ["a folder without a live tab", folder("Rig"), [], null, ["Rename", "Reveal in Finder", "New folder inside", "Delete…"]],
    ["Auto Log", folder("Auto Log"), [], "/dev/ttyUSB0", ["Rename", "Reveal in Finder", "New folder inside", "Delete…"]],
    ["an unsaved recording", folder("Auto Log/x"), ["Auto Log/x"], null, ["Rename", "Reveal in Finder", "New folder inside", "Save to Vault…", "Delete…"]],
  ])("lists the entries of %s in order", (_name, node, active, port, expected) => {
    menuFor(node, active, port);
    expect(texts("[role=menuitem]")).toEqual(expected);
  });

  it("greys Rename of an unsaved recording and asks before deleting", () => {
    const handlers = menuFor(folder("Auto Log/x"), ["Auto Log/x"], null);
    const rename = button("Rename");
    expect(rename?.getAttribute("title")).toBe("Cannot rename while recording");
    click(rename);
    expect(handlers.onChoose).not.toHaveBeenCalled();
    click(button("Delete…"));
    expect(view.container.textContent).toContain("Delete permanently?");
    click(button("Delete"));
    expect(handlers.onDelete).toHaveBeenCalledWith(expect.objectContaining({ id: "Auto Log/x" }));
  });
});

describe("CommentsList", () => {
  const comment = (id: string, line: number, text: string): Comment => ({ id, line, linePreview: `line ${line}`, text, createdAt: 0, updatedAt: 0 });

  it("shows the empty text without comments", () => {
    render(<CommentsList comments={[]} onJump={vi.fn()} onEdit={vi.fn()} onDelete={vi.fn()} />);
    expect(view.container.textContent).toBe("No comments yet — right-click any log line to add one");
  });

  it("lists by line with the count, and Edit and Del do not jump", () => {
    const onJump = vi.fn();
    const onEdit = vi.fn();
    const onDelete = vi.fn();
    const list = [comment("a", 12, "<b>x</b>"), comment("b", 3, "first"), comment("c", 3, "second")];
    render(<CommentsList comments={list} onJump={onJump} onEdit={onEdit} onDelete={onDelete} />);
    expect(view.container.textContent).toContain("3 comments");
    expect(texts(".vx-comment-line")).toEqual(["L4", "L4", "L13"]);
    expect(texts(".vx-comment-text")).toEqual(["first", "second", "<b>x</b>"]);
    expect(view.container.querySelector(".vx-comment-text b")).toBeNull();
    click(view.container.querySelector('[title="Edit comment"]'));
    click(view.container.querySelector('[title="Delete comment"]'));
    expect(onEdit).toHaveBeenCalledWith(list[1]);
    expect(onDelete).toHaveBeenCalledWith("b");
    expect(onJump).not.toHaveBeenCalled();
    click(view.container.querySelector(".vx-comment"));
    expect(onJump).toHaveBeenCalledWith(3);
  });
});

describe("recording dialogs", () => {
  it.each([
    [true, "Save this session log?", ["Discard log", "Cancel", "Save to Vault"]],
    [false, "Save to Vault", ["Cancel", "Save to Vault"]],
  ])("the save dialog (closing: %s) has its title and buttons in order", (closeAfter, title, buttons) => {
    const onSave = vi.fn();
    render(
      <SaveAutoLogDialog
        dialog={{ portName: "/dev/ttyUSB0", autoLogPath: "Auto Log/2026_unnamed", value: "2026_unnamed", closeAfter }}
        onSave={onSave}
        onDiscard={vi.fn()}
        onCancel={vi.fn()}
      />,
    );
    expect(view.container.querySelector("h2")?.textContent).toBe(title);
    expect(texts("button")).toEqual(buttons);
    expect(view.container.querySelector("input")?.value).toBe("2026_unnamed");
    click(button("Save to Vault"));
    expect(onSave).toHaveBeenCalledWith("2026_unnamed");
  });

  it("lists the orphans by their last path part", () => {
    render(<UnsavedSessionsDialog orphans={["Auto Log/a_unnamed", "Auto Log/b_unnamed"]} onRestore={vi.fn()} onDiscard={vi.fn()} />);
    expect(texts(".vx-orphan-list div")).toEqual(["a_unnamed", "b_unnamed"]);
    expect(view.container.textContent).toContain("Found 2 unsaved auto-log sessions from a previous run.");
    expect(texts("button")).toEqual(["Discard all", "Restore to Inbox"]);
  });
});

describe("console row", () => {
  it.each([
    ["with a comment handler", vi.fn()],
    ["without one", undefined],
  ])("never lets the browser's own menu show, %s", (_name, handler) => {
    render(
      <ConsoleRow
        index={0}
        top={0}
        measureRef={() => undefined}
        line={{ ts: 0, data: "hello", lineIndex: 4, direction: "rx" }}
        showTimestamps={false}
        showAnsi={false}
        marker={null}
        rule={null}
        selected={false}
        comment={undefined}
        commentsEnabled={handler !== undefined}
        onClick={vi.fn()}
        onContextMenu={handler}
      />,
    );
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 6 });
    act(() => view.container.querySelector(".vx-console-row")?.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    if (handler) expect(handler).toHaveBeenCalledWith(4, "hello", 5, 6);
  });
});
