import { describe, expect, it } from "vitest";
import { sendsInOrder } from "./sender";

describe("sends in order", () => {
  it("starts each send once the one before it was answered, failed or not, and answers as it does", async () => {
    const sendInOrder = sendsInOrder();
    const started: string[] = [];
    const answers = new Map<string, { ok: () => void; fail: () => void }>();
    const send = (name: string) =>
      sendInOrder(
        () =>
          new Promise<string>((resolve, reject) => {
            started.push(name);
            answers.set(name, { ok: () => resolve(name), fail: () => reject(new Error(name)) });
          }),
      );
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

    const a = send("a");
    const b = send("b");
    const c = send("c");
    await settle();
    expect(started).toEqual(["a"]);
    answers.get("a")!.fail();
    await expect(a).rejects.toThrow("a");
    await settle();
    expect(started).toEqual(["a", "b"]);
    answers.get("b")!.ok();
    await expect(b).resolves.toBe("b");
    await settle();
    expect(started).toEqual(["a", "b", "c"]);
    answers.get("c")!.ok();
    await expect(c).resolves.toBe("c");
  });
});
