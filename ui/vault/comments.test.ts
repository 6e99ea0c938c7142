import { describe, expect, it } from "vitest";
import type { Comment } from "../bindings/records";
import {
  applyCommentEdit,
  commentCountText,
  commentEdit,
  commentsInLineOrder,
  deleteComment,
  editorPosition,
  lineLabel,
  newCommentId,
  plotCommentTexts,
  placeComments,
  removal,
  saveComment,
  type CommentDraft,
  type CommentEdit,
} from "./comments";
import type { SessionLine } from "../session/store/sessionTypes";

const comment = (id: string, line: number, text = id): Comment => ({
  id,
  line,
  linePreview: `\u001b[32mline ${line}\u001b[0m`,
  text,
  createdAt: 100,
  updatedAt: 100,
});

describe("comment ids", () => {
  it.each<[string, number, string]>([
    ["six base-36 characters", 0.123456789, "c_4fzzzx"],
    ["fewer when the random value has fewer digits", 0.5, "c_i"],
  ])("%s", (_name, value, id) => expect(newCommentId(() => value)).toBe(id));

  it("makes ids of the expected shape from the real random source", () => {
    for (let i = 0; i < 50; i++) expect(newCommentId()).toMatch(/^c_[0-9a-z]{1,6}$/);
  });
});

describe("saving from the editor", () => {
  const list = [comment("c_a", 5), comment("c_b", 2)];
  const draft = (over: Partial<CommentDraft>): CommentDraft => ({
    line: 7,
    lineText: "\u001b[31mERR\u001b[0m",
    editingId: null,
    seen: null,
    text: "note",
    ...over,
  });

  it("appends a new comment with the line's text as typed and the same stamps", () => {
    expect(saveComment(list, draft({ text: " why? " }), 200, () => "c_new")).toEqual([
      ...list,
      { id: "c_new", line: 7, linePreview: "\u001b[31mERR\u001b[0m", text: " why? ", createdAt: 200, updatedAt: 200 },
    ]);
  });

  it("updates only the text and updatedAt of an edited comment, keeping its preview", () => {
    const saved = saveComment(list, draft({ editingId: "c_a", seen: list[0]!, line: 5, lineText: "changed", text: "new" }), 300);
    expect(saved).toEqual([{ ...comment("c_a", 5), text: "new", updatedAt: 300 }, comment("c_b", 2)]);
  });

  it.each<[string, string | null, Comment[] | null]>([
    ["a blank edit deletes the comment", "c_a", [comment("c_b", 2)]],
    ["a blank new comment is not created", null, null],
  ])("%s", (_name, editingId, result) =>
    expect(saveComment(list, draft({ editingId, seen: list.find((c) => c.id === editingId) ?? null, text: "  \n " }), 400)).toEqual(result),
  );

  it("deletes only the comment with that id", () => {
    const sameLine = [comment("c_1", 3), comment("c_2", 3)];
    expect(deleteComment(sameLine, "c_2")).toEqual([comment("c_1", 3)]);
  });
});

describe("showing comments", () => {
  it("lists comments by their placed line, else their stored one, keeping the given order on one line", () => {
    const placed = new Map([["x", 1]]);
    expect(commentsInLineOrder([comment("y", 3), comment("x", 12)], placed).map((c) => c.id)).toEqual(["x", "y"]);
  });

  it("lists comments by line, keeping the given order on one line", () => {
    const sorted = commentsInLineOrder([comment("x", 12), comment("y", 3), comment("z", 3)]);
    expect(sorted.map((c) => [c.id, lineLabel(c.line)])).toEqual([
      ["y", "L4"],
      ["z", "L4"],
      ["x", "L13"],
    ]);
  });

  it.each<[number, string]>([
    [0, "0 comments"],
    [1, "1 comment"],
    [3, "3 comments"],
  ])("header for %i", (n, text) => expect(commentCountText(n)).toBe(text));

  it("the dot and the plot show the later of two comments on a line", () => {
    const lines = [{ lineIndex: 3, data: "\u001b[32mline 3\u001b[0m" }];
    const { byLine } = placeComments([comment("c_1", 3, "first"), comment("c_2", 3, "second")], lines);
    expect(byLine.get(3)?.id).toBe("c_2");
    expect(plotCommentTexts("Inbox/s", byLine)).toEqual(new Map([[3, "second"]]));
    expect(plotCommentTexts(null, byLine)).toBeUndefined();
    expect(plotCommentTexts("Inbox/s", new Map())).toBeUndefined();
  });

  it.each<[string, { x: number; y: number }, { left: number; top: number }]>([
    ["near the pointer", { x: 100, y: 50 }, { left: 100, top: 58 }],
    ["kept inside the window", { x: 990, y: 790 }, { left: 660, top: 640 }],
    ["an edit from the list opens at the left edge", { x: 0, y: 0 }, { left: 0, top: 8 }],
  ])("editor %s", (_name, pointer, place) =>
    expect(editorPosition(pointer, { width: 1000, height: 800 })).toEqual(place),
  );
});

/** Lines as `[lineIndex, text]`, in rising order. */
const linesOf = (...rows: Array<[number, string]>): SessionLine[] =>
  rows.map(([lineIndex, data]) => ({ lineIndex, data, ts: 0, direction: "rx" }));
const noted = (line: number, linePreview: string, id = "c_1"): Comment => ({
  id,
  line,
  linePreview,
  text: `on ${linePreview}`,
  createdAt: 1,
  updatedAt: 1,
});

describe("placing a comment among the lines a view shows", () => {
  it.each<[string, Comment, SessionLine[], number]>([
    ["on its stored line when that line holds its text", noted(2, "b"), linesOf([0, "a"], [1, "b"], [2, "b"]), 2],
    [
      "a comment made live before a Clear Buffer, on the recording's line with its text",
      noted(1, "temp=21"),
      linesOf([0, "boot"], [1, "x"], [2, "y"], [3, "boot"], [4, "temp=21"]),
      4,
    ],
    [
      "after a Clear Buffer in the live pane, the later line with the text",
      noted(7, "ready"),
      linesOf([0, "ready"], [1, "ok"], [2, "ready"]),
      2,
    ],
    [
      "a comment made live after a marker for data not shown, on the recorded line",
      noted(3, "[INFO] up"),
      linesOf([0, "a"], [1, "b"], [2, "c"], [3, "d"], [4, "e"], [5, "[INFO] up"], [6, "f"]),
      5,
    ],
    [
      "a comment on a line recorded byte by byte, on its nearest copy",
      noted(10, "OK"),
      linesOf([2, "OK"], [9, "x"], [11, "y"], [13, "OK"], [30, "OK"]),
      13,
    ],
    ["the later of two copies at the same distance", noted(5, "OK"), linesOf([3, "OK"], [5, "x"], [7, "OK"]), 7],
    [
      "past the 100,000-line cap, where numbering does not start at 0",
      noted(150_000, "tick 149999"),
      linesOf([149_998, "tick 149998"], [149_999, "tick 149999"], [150_000, "tick 150000"]),
      149_999,
    ],
    ["a sent line's preview without the line end the recording keeps", noted(0, "reset"), linesOf([0, "boot"], [1, "reset\r\n"]), 1],
    ["a received line whose CRs the live pane dropped", noted(4, "a\rb"), linesOf([3, "ab"], [4, "zz"]), 3],
    ["escape sequences count as part of the text", noted(0, "\u001b[31mERR"), linesOf([0, "ERR"], [1, "\u001b[31mERR"]), 1],
    ["no line with its text: the stored line", noted(6, "gone"), linesOf([0, "a"], [6, "b"]), 6],
    ["no lines at all: the stored line", noted(6, "gone"), [], 6],
  ])("%s", (_name, c, lines, line) => {
    const { byLine, lineById } = placeComments([c], lines);
    expect(lineById.get(c.id)).toBe(line);
    expect(byLine.get(line)).toBe(c);
  });

  it("keeps two comments on their own copies of one text", () => {
    const lines = linesOf([0, "OK"], [1, "x"], [2, "OK"], [3, "y"], [4, "OK"]);
    const { lineById } = placeComments([noted(0, "OK", "c_a"), noted(4, "OK", "c_b"), noted(3, "OK", "c_c")], lines);
    expect([...lineById]).toEqual([
      ["c_a", 0],
      ["c_b", 4],
      ["c_c", 4],
    ]);
  });
});

describe("edits of one session's comments from two windows", () => {
  const base = [comment("c_a", 1)];
  const draft = (over: Partial<CommentDraft>): CommentDraft => ({
    line: 4,
    lineText: "temp 21",
    editingId: null,
    seen: null,
    text: "note",
    ...over,
  });
  const editing = (text: string): Partial<CommentDraft> => ({ editingId: "c_a", seen: base[0]!, text });

  it.each<[string, CommentDraft, CommentDraft, string[]]>([
    ["both add a comment", draft({ text: "from A" }), draft({ text: "from B" }), ["c_a:c_a", "A:from A", "B:from B"]],
    ["one edits, the other adds", draft(editing("edited by A")), draft({ text: "from B" }), ["c_a:edited by A", "B:from B"]],
    ["one deletes, the other adds", draft(editing(" ")), draft({ text: "from B" }), ["B:from B"]],
  ])("%s: both edits stand", (_name, fromA, fromB, result) => {
    // Each window made its edit from the list it showed; the native side applies them in turn.
    const editA = commentEdit(fromA, 10, () => "A");
    const editB = commentEdit(fromB, 20, () => "B");
    let onDisk: Comment[] = base;
    for (const edit of [editA, editB]) if (edit !== null) onDisk = applyCommentEdit(onDisk, edit);
    expect(onDisk.map((c) => `${c.id}:${c.text}`)).toEqual(result);
  });

  it.each<[string, CommentDraft, Partial<CommentEdit>]>([
    ["an edit", draft(editing("kept by B")), { remove: [], seen: base }],
    ["a blank edit, which deletes", draft(editing("")), { put: [], remove: ["c_a"], seen: base }],
    ["a new comment", draft({ text: "new" }), { remove: [], seen: [] }],
  ])("%s names the comment as the editor found it, so a change made meanwhile refuses it", (_name, from, sent) => {
    expect(commentEdit(from, 30, () => "N")).toMatchObject(sent);
  });

  it("a deletion from the list names the comment as the list shows it", () => {
    expect(removal(base[0]!)).toEqual({ put: [], remove: ["c_a"], seen: base });
  });
});
