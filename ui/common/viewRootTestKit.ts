// A React root in jsdom for component and hook tests: a fresh container in the document for each test,
// unmounted and removed after it. Every element reports a laid-out size of 400 px unless the test asks
// for jsdom's own zero sizes: jsdom lays nothing out, and virtualised lists and scrolling areas draw
// nothing without one.

import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface ViewRoot {
  container: HTMLDivElement;
  render: (node: ReactNode) => void;
}

const sizeProps = ["clientHeight", "clientWidth", "offsetHeight", "offsetWidth"] as const;

export function useViewRoot({ laidOut = true }: { laidOut?: boolean } = {}): ViewRoot {
  let root: Root;
  const view = { container: null as unknown as HTMLDivElement, render: (node: ReactNode) => act(() => root.render(node)) };
  if (laidOut) {
    beforeAll(() => {
      for (const prop of sizeProps) Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => 400 });
    });
    afterAll(() => {
      for (const prop of sizeProps) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[prop];
    });
  }
  beforeEach(() => {
    view.container = document.createElement("div");
    document.body.append(view.container);
    root = createRoot(view.container);
  });
  afterEach(() => {
    act(() => root.unmount());
    view.container.remove();
  });
  return view;
}
