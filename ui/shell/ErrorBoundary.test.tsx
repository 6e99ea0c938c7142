import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "./ErrorBoundary";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Broken(): never {
  throw new Error("decoder blew up");
}

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

describe("ErrorBoundary", () => {
  it("shows the failure inside the failing view and keeps its neighbours", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = document.createElement("div");
    document.body.appendChild(host);
    const root = createRoot(host);
    act(() =>
      root.render(
        <div>
          <ErrorBoundary name="Session view">
            <Broken />
          </ErrorBoundary>
          <footer>status bar</footer>
        </div>,
      ),
    );
    expect(host.textContent).toContain("Session view stopped working");
    expect(host.textContent).toContain("decoder blew up");
    expect(host.querySelector("footer")?.textContent).toBe("status bar");
    act(() => root.unmount());
  });

  it("starts the view afresh when its reset key changes", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = document.createElement("div");
    const root = createRoot(host);
    const view = (key: string, broken: boolean) => (
      <ErrorBoundary name="Session view" resetKey={key}>
        {broken ? <Broken /> : <span>fine</span>}
      </ErrorBoundary>
    );
    act(() => root.render(view("A", true)));
    expect(host.textContent).toContain("stopped working");
    act(() => root.render(view("B", false)));
    expect(host.textContent).toBe("fine");
    act(() => root.unmount());
  });
});
