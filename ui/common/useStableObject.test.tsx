import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { useStableObject } from "./useStableObject";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("useStableObject", () => {
  it("keeps the first object while every field is the same, and takes a new one when a field changes", () => {
    const seen: object[] = [];
    function Probe(props: { value: object }) {
      seen.push(useStableObject(props.value));
      return null;
    }
    const onClick = () => undefined;
    const root = createRoot(document.createElement("div"));
    for (const value of [{ a: 1, onClick }, { a: 1, onClick }, { a: 2, onClick }, { a: 2, onClick, extra: undefined }]) {
      act(() => root.render(<Probe value={value} />));
    }
    act(() => root.unmount());
    expect(seen[1]).toBe(seen[0]);
    expect(seen[2]).not.toBe(seen[1]);
    expect(seen[2]).toEqual({ a: 2, onClick });
    expect(seen[3]).toHaveProperty("extra");
  });
});
