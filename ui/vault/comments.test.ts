import { describe, expect, it } from "vitest";
import type { Comment } from "../bindings/records";
import {
  commentCountText,
  commentsByLine,
  commentsInLineOrder,
  deleteComment,
  editorPosition,
  lineLabel,
  newCommentId,
  plotCommentTexts,
  saveComment,
  type CommentDraft,
} from "./comments";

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
    const saved = saveComment(list, draft({ editingId: "c_a", line: 5, lineText: "changed", text: "new" }), 300);
    expect(saved).toEqual([{ ...comment("c_a", 5), text: "new", updatedAt: 300 }, comment("c_b", 2)]);
  });

  it.each<[string, string | null, Comment[] | null]>([
    ["a blank edit deletes the comment", "c_a", [comment("c_b", 2)]],
    ["a blank new comment is not created", null, null],
  ])("%s", (_name, editingId, result) =>
    expect(saveComment(list, draft({ editingId, text: "  \n " }), 400)).toEqual(result),
  );

  it("deletes only the comment with that id", () => {
    const sameLine = [comment("c_1", 3), comment("c_2", 3)];
    expect(deleteComment(sameLine, "c_2")).toEqual([comment("c_1", 3)]);
  });
});

describe("showing comments", () => {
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
    const byLine = commentsByLine([comment("c_1", 3, "first"), comment("c_2", 3, "second")]);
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
